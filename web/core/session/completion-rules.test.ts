import { describe, expect, it } from 'vitest';
import { birthDateIso, canComplete, cleanName, cleanTag, fitWithin, maskBirthDate } from './completion-rules';

describe('birth date', () => {
  it.each([
    ['1', '1'],
    ['12', '12'],
    ['123', '12.3'],
    ['1203', '12.03'],
    ['12032', '12.03.2'],
    ['12.03.2001', '12.03.2001'],
    ['12a03b2001999', '12.03.2001'],
    ['', ''],
  ])('mask %j → %j', (typed, shown) => {
    expect(maskBirthDate(typed)).toBe(shown);
  });

  const today = new Date(2026, 11, 14);
  it.each([
    ['29.02.2001', null],
    ['29.02.2000', '2000-02-29'],
    ['31.04.2010', null],
    ['00.01.2000', null],
    ['01.13.2000', null],
    ['31.12.1899', null],
    ['01.01.1900', '1900-01-01'],
    ['14.12.2018', '2018-12-14'],
    ['15.12.2018', null],
    ['14.12.201', null],
  ])('%s → %s', (masked, iso) => {
    expect(birthDateIso(masked, today)).toBe(iso);
  });

  it('takes 28 February as the limit when today is 29 February', () => {
    const leapDay = new Date(2028, 1, 29);
    expect(birthDateIso('28.02.2020', leapDay)).toBe('2020-02-28');
    expect(birthDateIso('29.02.2020', leapDay)).toBe('2020-02-29');
    expect(birthDateIso('01.03.2020', leapDay)).toBeNull();
  });
});

it.each([
  ['Kino Fan!', 'kinofan'],
  ['Аня_Кот.2', 'аня_кот.2'],
  ['@#$%', ''],
  ['abcdefghijklmnopqrstuvwxyz', 'abcdefghijklmnopqrst'],
])('tag %j → %j', (typed, tag) => {
  expect(cleanTag(typed)).toBe(tag);
});

it.each([
  ['  Аня   Кот ', 'Аня Кот'],
  ['\tБорис\n', 'Борис'],
])('name %j → %j', (typed, name) => {
  expect(cleanName(typed)).toBe(name);
});

describe('"Завершить аккаунт" is enabled', () => {
  const ok = { saving: false, name: 'Аня', tag: 'anya', birthDate: '01.01.2000' };
  it.each([
    ['with everything valid', ok, true],
    ['not while saving', { ...ok, saving: true }, false],
    ['not with a one-letter name', { ...ok, name: ' А  ' }, false],
    ['with a two-letter name after trimming', { ...ok, name: '  Ян ' }, true],
    ['not with a 21-character name', { ...ok, name: 'а'.repeat(21) }, false],
    ['not with a two-character tag', { ...ok, tag: 'an' }, false],
    ['not with an unfinished date', { ...ok, birthDate: '01.01.20' }, false],
  ])('%s', (_name, form, enabled) => {
    expect(canComplete(form)).toBe(enabled);
  });
});

it.each([
  [
    [2000, 1000],
    [512, 256],
  ],
  [
    [300, 900],
    [171, 512],
  ],
  [
    [200, 100],
    [200, 100],
  ],
])('avatar %j is drawn at %j', ([w, h], size) => {
  expect(fitWithin(w, h)).toEqual(size);
});
