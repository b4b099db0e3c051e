import { describe, expect, it } from 'vitest';
import {
  cancellable,
  clockField,
  parseClockField,
  plannedStart,
  sessionTarget,
  startNowTarget,
} from './session-time';

const at = (y: number, mo: number, d: number, h: number, mi: number, s = 0, ms = 0) =>
  new Date(y, mo - 1, d, h, mi, s, ms).getTime();

describe('session time', () => {
  it.each([
    [
      '00:10 at 23:50 is tomorrow, 20 minutes ahead',
      at(2026, 12, 14, 23, 50),
      '00:10',
      at(2026, 12, 15, 0, 10),
    ],
    ['later today stays today', at(2026, 12, 14, 18, 0), '21:30', at(2026, 12, 14, 21, 30)],
    [
      'the next minute with 6 s left stays today',
      at(2026, 12, 14, 20, 0, 54),
      '20:01',
      at(2026, 12, 14, 20, 1),
    ],
    [
      'the next minute with 4 s left is tomorrow',
      at(2026, 12, 14, 20, 0, 56),
      '20:01',
      at(2026, 12, 15, 20, 1),
    ],
    ['exactly 5 s ahead stays today', at(2026, 12, 14, 20, 0, 55), '20:01', at(2026, 12, 14, 20, 1)],
    ['the current minute is tomorrow', at(2026, 12, 14, 20, 1, 0, 1), '20:01', at(2026, 12, 15, 20, 1)],
    ['seconds of now are not carried', at(2026, 12, 14, 9, 0, 31, 500), '9:05', at(2026, 12, 14, 9, 5)],
    [
      'the last day of a month rolls into the next',
      at(2026, 12, 31, 23, 59, 30),
      '0:00',
      at(2027, 1, 1, 0, 0),
    ],
  ])('%s', (_name, now, field, expected) => {
    const t = parseClockField(field);
    expect(t).not.toBeNull();
    const target = sessionTarget(t!.hours, t!.minutes, now);
    expect(new Date(target).toString()).toBe(new Date(expected).toString());
  });

  it('00:10 at 23:50 is 20 minutes ahead', () => {
    const now = at(2026, 12, 14, 23, 50);
    expect(sessionTarget(0, 10, now) - now).toBe(20 * 60_000);
  });

  it.each([
    ['21:30', { hours: 21, minutes: 30 }],
    ['9:05', { hours: 9, minutes: 5 }],
    [' 07:00 ', { hours: 7, minutes: 0 }],
    ['24:00', null],
    ['12:60', null],
    ['123:00', null],
    ['12:5', null],
    ['12.30', null],
    ['', null],
    ['ab:cd', null],
  ])('reads %j', (text, expected) => {
    expect(parseClockField(text)).toEqual(expected);
  });

  it('writes the field as hours and minutes with leading zeros', () => {
    expect(clockField(at(2026, 12, 14, 7, 3, 59))).toBe('07:03');
  });

  it.each([
    [null, null],
    [10_000 + 4_000, null],
    [10_000 + 4_001, 10_000 + 4_001],
    [10_000 - 1_000, null],
  ])('offers to cancel the countdown %j at 10 000 → %j', (countdown, expected) => {
    expect(cancellable(countdown, 10_000)).toBe(expected);
  });

  it('plans on the service clock: a computer 7 s behind sends the same moments as the service', () => {
    const local = at(2026, 12, 14, 20, 0, 0);
    const service = local + 7000;
    expect(startNowTarget(service)).toBe(service + 3400);
    expect(plannedStart('20:30', service, local)).toBe(at(2026, 12, 14, 20, 30) + 7000);
    const late = at(2026, 12, 14, 23, 50);
    expect(plannedStart('00:10', late + 7000, late)).toBe(at(2026, 12, 15, 0, 10) + 7000);
    expect(plannedStart('20:3', service, local)).toBeNull();
  });
});
