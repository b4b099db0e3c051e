import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_PREFS, PrefsStore, applyPrefs, parsePrefs, startPrefs } from './prefs-store';
import { ThemeStore, parseThemeChoice, shownTheme, startTheme } from './theme-store';
import { maskProfanity } from './profanity';
import { createBeeper } from './beep';
import { fakeShell } from '../test-support/fake-shell';

describe('loading preferences', () => {
  it('drops wrong types and out-of-range numbers field by field', () => {
    const p = parsePrefs(JSON.stringify({ accent: 9, toasts: 'yes', chatTimes: false, textScale: 2 }));
    expect(p).toEqual({ ...DEFAULT_PREFS, chatTimes: false, textScale: 2 });
  });

  it.each([null, '', 'not json', '[1,2]', 'null', '42', '{"textScale":1.5,"accent":-1}'])(
    '%j gives the defaults',
    (text) => {
      expect(parsePrefs(text)).toEqual(DEFAULT_PREFS);
    },
  );

  it('update saves exactly the ten fields and applies the accent and motion', () => {
    localStorage.setItem('zeyo.prefs', JSON.stringify({ accent: 1, junk: true }));
    startPrefs();
    expect(document.documentElement.style.getPropertyValue('--accent-start')).toBe('rgb(64 115 242)');
    PrefsStore.getState().update({ accent: 4, animations: false });
    const saved = JSON.parse(localStorage.getItem('zeyo.prefs')!);
    expect(Object.keys(saved).sort()).toEqual(Object.keys(DEFAULT_PREFS).sort());
    expect(saved).toMatchObject({ accent: 4, animations: false });
    const root = document.documentElement;
    expect(root.style.getPropertyValue('--accent-start')).toBe('rgb(235 64 115)');
    expect(root.style.getPropertyValue('--accent-end')).toBe('rgb(189 36 87)');
    expect(root.getAttribute('data-motion')).toBe('off');
  });
});

describe('applyPrefs inside the shell', () => {
  const shell = fakeShell();
  afterEach(() => shell.uninstall());

  it('sends close-to-tray and zoom at start and then only on change, logging failures', async () => {
    shell.install();
    const { calls } = shell;
    shell.answers.set_close_to_tray = () => null;
    shell.answers.webview_set_zoom = () => Promise.reject(new Error('no zoom'));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    applyPrefs(DEFAULT_PREFS, null);
    applyPrefs({ ...DEFAULT_PREFS, accent: 2 }, DEFAULT_PREFS);
    applyPrefs({ ...DEFAULT_PREFS, textScale: 2, closeToTray: false }, DEFAULT_PREFS);
    await new Promise((r) => setTimeout(r, 0));
    expect(calls).toEqual([
      ['set_close_to_tray', { enabled: true }],
      ['webview_set_zoom', { value: 1 }],
      ['set_close_to_tray', { enabled: false }],
      ['webview_set_zoom', { value: 1.12 }],
    ]);
    expect(warn).toHaveBeenCalledWith('setZoom', expect.any(Error));
    warn.mockRestore();
  });
});

describe('the theme the shell opens in', () => {
  const shell = fakeShell();
  afterEach(() => shell.uninstall());

  it("is told the stored choice at start and each new choice, never the room's forced dark", async () => {
    shell.install();
    shell.answers.set_first_paint_theme = () => null;
    localStorage.setItem('zeyo.themeChoiceIndex', '2');
    startTheme();
    ThemeStore.getState().setThemeChoice(0);
    ThemeStore.getState().forceDark(true);
    ThemeStore.getState().forceDark(false);
    ThemeStore.getState().setThemeChoice(1);
    await new Promise((r) => setTimeout(r, 0));
    expect(shell.calls).toEqual([
      ['set_first_paint_theme', { theme: 'light' }],
      ['set_first_paint_theme', { theme: 'system' }],
      ['set_first_paint_theme', { theme: 'dark' }],
    ]);
  });

  it("logs a refusal and keeps the page's theme", async () => {
    shell.install();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    ThemeStore.getState().setThemeChoice(2);
    await new Promise((r) => setTimeout(r, 0));
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(warn).toHaveBeenCalledWith('first paint theme', expect.any(Error));
    warn.mockRestore();
  });
});

describe('theme', () => {
  it.each<[string | null, number]>([
    [null, 1],
    ['0', 0],
    ['2', 2],
    ['1', 1],
    ['7', 1],
    ['abc', 1],
    ['', 1],
  ])('stored %j reads as %i', (text, choice) => {
    expect(parseThemeChoice(text)).toBe(choice);
  });

  it('follows the system only while on "system"', () => {
    const listeners: Array<() => void> = [];
    const query = { matches: false, addEventListener: (_: string, f: () => void) => listeners.push(f) };
    window.matchMedia = (() => query) as never;
    const theme = () => document.documentElement.getAttribute('data-theme');
    const systemTurns = (light: boolean) => {
      query.matches = light;
      listeners.forEach((f) => f());
    };

    localStorage.setItem('zeyo.themeChoiceIndex', '0');
    startTheme();
    expect(theme()).toBe('dark');
    systemTurns(true);
    expect(theme()).toBe('light');

    ThemeStore.getState().setThemeChoice(1);
    expect(localStorage.getItem('zeyo.themeChoiceIndex')).toBe('1');
    expect(theme()).toBe('dark');
    systemTurns(true);
    expect(theme()).toBe('dark');
    delete (window as { matchMedia?: unknown }).matchMedia;
  });

  it('shows light for choice 2 regardless of the system', () => {
    expect(shownTheme(2, false)).toBe('light');
    expect(shownTheme(1, true)).toBe('dark');
  });
});

describe('maskProfanity', () => {
  it.each<[string, string]>([
    ['ну ты мудак', 'ну ты м••••'],
    ['Пиздец какой-то', 'П••••• какой-то'],
    ['ПОХУЙ', 'П••••'],
    ['бляха муха', 'б•••• муха'],
    ['оскорбляет', 'оскорбляет'],
    ['this is shit!', 'this is s•••!'],
    ['Заебись, хуёво', 'З••••••, х••••'],
    ['потребляю, употребление', 'потребляю, употребление'],
    ['застрахуй', 'з••••••••'],
    ['обычный текст', 'обычный текст'],
  ])('%s → %s', (text, masked) => {
    expect(maskProfanity(text, true)).toBe(masked);
  });

  it('leaves the text untouched when the filter is off', () => {
    expect(maskProfanity('ну ты мудак', false)).toBe('ну ты мудак');
  });
});

describe('playMessageBeep', () => {
  it('plays two tones and drops a second sound within 600 ms', () => {
    let t = 1_000;
    const oscillators: number[] = [];
    const param = {
      value: 0,
      setValueAtTime() {},
      linearRampToValueAtTime() {},
      exponentialRampToValueAtTime() {},
    };
    const node = { connect: (n: unknown) => n };
    const ctx = {
      currentTime: 0,
      state: 'running',
      destination: {},
      createGain: () => ({ ...node, gain: { ...param } }),
      createOscillator: () => {
        const o = {
          ...node,
          type: '',
          frequency: { value: 0 },
          start() {
            oscillators.push(o.frequency.value);
          },
          stop() {},
        };
        return o;
      },
    };
    const beep = createBeeper(
      () => t,
      () => ctx as unknown as AudioContext,
    );
    beep();
    t += 300;
    beep();
    expect(oscillators).toEqual([880, 1320]);
    t += 300;
    beep();
    expect(oscillators).toEqual([880, 1320, 880, 1320]);
  });

  it('swallows audio failures', () => {
    const beep = createBeeper(
      () => 0,
      () => {
        throw new Error('no audio');
      },
    );
    expect(() => beep()).not.toThrow();
  });
});
