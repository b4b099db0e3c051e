import { describe, expect, it } from 'vitest';
import { item } from '../testing/room-harness';
import type { QueueItem } from './records';
import {
  drawnPlace,
  dropPlace,
  dropRequest,
  inLocalOrder,
  moved,
  orderAfterChange,
  rowShift,
  type Drag,
} from './drag';

// a b [c is playing] d e f
const withCurrent: QueueItem[] = ['a', 'b', 'c', 'd', 'e', 'f'].map((id, i) =>
  item(id, i, { is_current: id === 'c' }),
);
const noneCurrent: QueueItem[] = ['a', 'b', 'c'].map((id, i) => item(id, i));
const press = (items: QueueItem[], id: string): Drag => ({
  itemId: id,
  from: items.findIndex((i) => i.id === id),
  startY: 500,
});

describe('dragging a playlist row', () => {
  it.each([
    // list, item, pointer dy, place shown, request on release
    ['one row down', withCurrent, 'd', 62, 4, { itemId: 'd', target: 4 }],
    ['rounds to the nearest row', withCurrent, 'd', 92, 4, { itemId: 'd', target: 4 }],
    ['short of half a row stays', withCurrent, 'd', 30, 3, null],
    ['back to its own place sends nothing', withCurrent, 'e', -20, 4, null],
    ['above the current item stops right after it', withCurrent, 'f', -62 * 5, 3, { itemId: 'f', target: 3 }],
    ['past the end stops at the last place', withCurrent, 'd', 62 * 9, 5, { itemId: 'd', target: 5 }],
    ['index counts the items before the current one', withCurrent, 'e', 62, 5, { itemId: 'e', target: 5 }],
    ['without a current item the top is free', noneCurrent, 'c', -62 * 2, 0, { itemId: 'c', target: 0 }],
    ['without a current item not above the top', noneCurrent, 'b', -62 * 4, 0, { itemId: 'b', target: 0 }],
  ] as const)('%s', (_what, items, id, dy, place, request) => {
    const drag = press(items, id);
    expect(dropPlace(items, drag, dy)).toBe(place);
    expect(dropRequest(items, drag, dy)).toEqual(request);
  });

  it.each([
    ['follows the pointer down', 'e', 40, 40],
    ['follows the pointer up to the first free place', 'e', -62, -62],
    ['no more than 10 px above the first free place', 'e', -400, -72],
    ['the first free row itself only 10 px up', 'd', -100, -10],
  ] as const)('the row %s', (_what, id, dy, shift) => {
    expect(rowShift(withCurrent, press(withCurrent, id), dy)).toBe(shift);
  });

  it('the rows between make room for the dragged one', () => {
    const drawn = (from: number, place: number) => [0, 1, 2, 3, 4, 5].map((i) => drawnPlace(i, from, place));
    expect(drawn(5, 3)).toEqual([0, 1, 2, 4, 5, 3]);
    expect(drawn(3, 5)).toEqual([0, 1, 2, 5, 3, 4]);
    expect(drawn(4, 4)).toEqual([0, 1, 2, 3, 4, 5]);
  });
});

describe('the local order', () => {
  const ids = (list: QueueItem[]) => list.map((i) => i.id).join('');

  it('shows a drop at once', () => {
    expect(moved(['a', 'b', 'c', 'd'], 3, 1)).toEqual(['a', 'd', 'b', 'c']);
    expect(ids(inLocalOrder(withCurrent, moved(ids(withCurrent).split(''), 5, 3)))).toBe('abcfde');
  });

  it.each([
    ['no local order', null, 'abc'],
    ['a permutation of the items held', ['c', 'a', 'b'], 'cab'],
    ['an item went away', ['c', 'a'], 'abc'],
    ['an item it does not know', ['c', 'a', 'x'], 'abc'],
    ['one item twice', ['a', 'a', 'b'], 'abc'],
  ] as const)('with %s', (_what, order, shown) => {
    expect(ids(inLocalOrder(noneCurrent, order as string[] | null))).toBe(shown);
  });

  it('a change of the playlist drops it unless a drag is running', () => {
    expect(orderAfterChange(['b', 'a'], false)).toBeNull();
    expect(orderAfterChange(['b', 'a'], true)).toEqual(['b', 'a']);
  });
});
