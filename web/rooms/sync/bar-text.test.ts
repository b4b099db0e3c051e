// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { barKey, barText, formatPosition } from './bar-text';

describe('the player bar', () => {
  it.each([
    [0, '0:00'],
    [59.9, '0:59'],
    [61, '1:01'],
    [3599, '59:59'],
    [3600, '1:00:00'],
    [36_125.7, '10:02:05'],
    [-3, '0:00'],
    [Number.NaN, '0:00'],
  ])('writes %s s as %s', (s, text) => expect(formatPosition(s)).toBe(text));

  it.each([
    [{ t: 65, playing: true, duration: 120, ready: true, degraded: false }, '1:05 / 2:00 · играет'],
    [
      { t: 0, playing: false, duration: 0, ready: false, degraded: false },
      '0:00 · пауза · плеер загружается…',
    ],
    [{ t: 5, playing: true, duration: 0, ready: true, degraded: true }, '0:05 · играет · догоняем комнату…'],
  ])('says %o as "%s"', (b, text) => expect(barText(b)).toBe(text));
});

describe('the bar keys', () => {
  afterEach(() => (document.body.innerHTML = ''));
  const press = (key: string, target: Element = document.body, extra: object = {}, ready = true) =>
    barKey(
      { key, ctrlKey: false, altKey: false, metaKey: false, defaultPrevented: false, target, ...extra },
      ready,
    );

  it('acts on arrows, Space and Enter only where nothing else wants them', () => {
    document.body.innerHTML = `<input id="i"><div contenteditable="true" id="e"></div><button id="b">x</button>`;
    const el = (id: string) => document.getElementById(id)!;
    const cases: [string, string | null][] = [
      [press('ArrowLeft'), 'back'],
      [press('ArrowRight'), 'forward'],
      [press(' '), 'toggle'],
      [press('Enter'), 'chat'],
      [press('x'), null],
      [press('ArrowLeft', document.body, {}, false), null],
      [press('ArrowLeft', document.body, { ctrlKey: true }), null],
      [press('ArrowLeft', document.body, { defaultPrevented: true }), null],
      [press('ArrowLeft', el('i')), null],
      [press(' ', el('e')), null],
      [press(' ', el('b')), null],
      [press('Enter', el('b')), null],
      [press('ArrowRight', el('b')), 'forward'],
    ].map(([got, want]) => [String(got), want as string | null]);
    for (const [i, [got, want]] of cases.entries()) expect(got, `case ${i}`).toBe(String(want));
    document.body.insertAdjacentHTML('beforeend', '<div role="alertdialog"></div>');
    expect(press('ArrowLeft')).toBeNull();
  });
});
