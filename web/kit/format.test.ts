import { describe, expect, it } from 'vitest';
import { displayName, formatTime, pluralRu, relativeAgo } from './format';

describe('pluralRu', () => {
  it.each([
    [1, 'оценка'],
    [3, 'оценки'],
    [5, 'оценок'],
    [11, 'оценок'],
    [12, 'оценок'],
    [14, 'оценок'],
    [21, 'оценка'],
    [22, 'оценки'],
    [111, 'оценок'],
    [101, 'оценка'],
    [0, 'оценок'],
  ])('%i → %s', (n, form) => {
    expect(pluralRu(n, 'оценка', 'оценки', 'оценок')).toBe(form);
  });
});

describe('relativeAgo', () => {
  const now = new Date(2026, 11, 14, 12, 0, 0);
  const ago = (ms: number) => new Date(now.getTime() - ms);
  const MIN = 60_000;
  it.each([
    [ago(30_000), 'только что'],
    [ago(MIN), '1 минуту назад'],
    [ago(3 * MIN), '3 минуты назад'],
    [ago(11 * MIN), '11 минут назад'],
    [ago(21 * MIN), '21 минуту назад'],
    [ago(60 * MIN), '1 час назад'],
    [ago(2 * 60 * MIN), '2 часа назад'],
    [ago(5 * 60 * MIN), '5 часов назад'],
    [ago(24 * 60 * MIN), '1 день назад'],
    [ago(7 * 24 * 60 * MIN), '7 дней назад'],
    [new Date(2026, 2, 3, 9, 0), '3 марта'],
    [new Date(2025, 11, 31, 23, 0), '31 декабря 2025'],
  ])('%s → %s', (when, text) => {
    expect(relativeAgo(when, now)).toBe(text);
  });
});

describe('displayName', () => {
  it.each([
    [{ name: '  Аня ', username: 'anya' }, undefined, 'Аня'],
    [{ name: '   ', username: ' anya ' }, undefined, 'anya'],
    [{ name: null, username: null }, undefined, 'Участник'],
    [null, 'Гость', 'Гость'],
  ])('%j → %s', (user, fallback, text) => {
    expect(displayName(user, fallback)).toBe(text);
  });
});

it('formats times on the 24-hour clock', () => {
  expect(formatTime(new Date(2026, 0, 5, 7, 4))).toBe('07:04');
  expect(formatTime(new Date(2026, 0, 5, 23, 59))).toBe('23:59');
});
