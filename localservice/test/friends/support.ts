// What the people-feature suites share: the demo people on a fresh social world, and calls walked as tables.
import assert from 'node:assert/strict';
import { control } from '../helpers.ts';
import { People, type Person } from '../rooms/support.ts';

export { People, type Person };
export { walk, type Check, type Row, type Scene } from '../rooms/walk.ts';

/** Clears friendships, moods, blocks, reports, notifications and privacy settings (the seed plants some). */
export async function resetSocial(people: People): Promise<void> {
  const res = await control(people.svc, 'social-reset');
  assert.equal(res.status, 204);
}

/** The user ids of a list of records that carry a `user`. */
export const userIds = (list: { user: { id: string } }[]): string[] => list.map((x) => x.user.id);

/** A friendship planted by the test route. */
export async function befriend(
  people: People,
  a: Person,
  b: Person,
  status: 'accepted' | 'pending' = 'accepted',
) {
  const res = await control(people.svc, 'friendship', { user_id: a, other_id: b, status });
  assert.equal(res.status, 200, JSON.stringify(res.json));
  return res.json.friendship_id as string;
}
