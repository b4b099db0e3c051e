import { afterEach, expect, it, vi } from 'vitest';
import { createListeners } from './listeners';
import { localArea, readLocal, removeLocal, writeLocal } from './local-store';
import { once } from './once';

afterEach(() => vi.restoreAllMocks());

it('tells every listener, survives one that throws, and removes exactly the one asked', () => {
  const l = createListeners<[number]>();
  const got: string[] = [];
  const offA = l.add((n) => got.push(`a${n}`));
  l.add(() => {
    throw new Error('broken');
  });
  l.add((n) => got.push(`c${n}`));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  l.emit(1);
  offA();
  l.emit(2);
  expect(got).toEqual(['a1', 'c1', 'c2']);
  expect(l.size).toBe(2);
  l.clear();
  expect(l.size).toBe(0);
});

it('runs once however often it is started', () => {
  const fn = vi.fn();
  const start = once(fn);
  start();
  start();
  expect(fn).toHaveBeenCalledTimes(1);
});

it('local storage that throws reads as nothing and reports failed writes', () => {
  expect(writeLocal('k', 'v')).toBe(true);
  expect(readLocal('k')).toBe('v');
  expect(removeLocal('k')).toBe(true);
  expect(readLocal('k')).toBeNull();
  expect(localArea.lookup('k')).toBeNull();
  const quota = () => {
    throw new DOMException('full', 'QuotaExceededError');
  };
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(quota);
  vi.spyOn(Storage.prototype, 'getItem').mockImplementation(quota);
  vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(quota);
  expect(writeLocal('k', 'v')).toBe(false);
  expect(readLocal('k')).toBeNull();
  expect(localArea.lookup('k')).toBeUndefined();
  expect(removeLocal('k')).toBe(false);
});
