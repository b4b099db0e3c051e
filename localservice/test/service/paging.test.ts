// Paged collections: items never share a created_at, and page boundaries read back only as given out.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openDatabase } from '../../src/db/index.ts';
import { decodeCursor, encodeCursor, instant } from '../../src/paging.ts';
import { fileReport } from '../../src/safety/store.ts';
import { createUser } from '../../src/users/store.ts';

describe('paging', () => {
  it('gives items made in one instant, or with a clock behind, strictly later times', () => {
    const db = openDatabase(':memory:');
    const at = new Date('2026-03-10T10:00:00.000Z');
    createUser(db, { id: 'u1', name: 'Аня', email: null, now: at });
    const file = (id: string, when: Date) =>
      fileReport(
        db,
        { reporter_id: 'u1', target_type: 'post', target_id: id, context_id: null, reason: null },
        when,
      );
    for (const id of ['p-0', 'p-1', 'p-2']) file(id, at);
    file('p-3', new Date(at.getTime() - 5000));
    file('p-4', new Date(at.getTime() + 60_000));
    const times = (
      db.prepare('SELECT created_at FROM reports ORDER BY id').all() as { created_at: string }[]
    ).map((r) => r.created_at);
    assert.deepEqual(times, [
      '2026-03-10T10:00:00.000Z',
      '2026-03-10T10:00:00.001Z',
      '2026-03-10T10:00:00.002Z',
      '2026-03-10T10:00:00.003Z',
      '2026-03-10T10:01:00.000Z',
    ]);
    db.close();
  });

  it('reads back a cursor it gave out, and a `before` as an instant', () => {
    const at = '2026-03-10T10:00:00.004Z';
    assert.equal(decodeCursor(encodeCursor(at)), at);
    const cases: [string, string | null][] = [
      ['2026-03-10T13:00:00+03:00', '2026-03-10T10:00:00.000Z'],
      ['2026-03-10T10:00:00.004Z', at],
      ['yesterday', null],
      ['1773136800000', null],
      ['', null],
    ];
    for (const [raw, expected] of cases) assert.equal(instant(raw), expected, raw);
    assert.equal(decodeCursor('bm90IGEgdGltZQ'), null);
  });
});
