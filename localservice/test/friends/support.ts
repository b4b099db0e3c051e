// What the people-feature suites share: the demo people on a fresh social world, and calls walked as tables.
import assert from 'node:assert/strict';
import { control, hasCyrillic } from '../helpers.ts';
import { People, type Person } from '../rooms/support.ts';

export { People, type Person };

export type Scene = Record<string, string>;
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type Check = (json: any, scene: Scene) => void;
/** Who calls, method, path, body, the status that must come back, and what else to check or keep. */
export type Row = [Person, string, string, unknown, number, Check?];

/** Clears friendships, moods, blocks, reports, notifications and privacy settings (the seed plants some). */
export async function resetSocial(people: People): Promise<void> {
  const res = await control(people.svc, 'social-reset');
  assert.equal(res.status, 204);
}

/** Runs rows in order; `{name}` in a path or body stands for a value an earlier row kept in the scene. */
export async function walk(people: People, rows: Row[], scene: Scene = {}): Promise<Scene> {
  const fill = (t: string) =>
    t.replace(/\{(\w+)\}/g, (_, k: string) => {
      assert.ok(k in scene, `nothing kept as ${k}`);
      return scene[k];
    });
  for (const [who, method, path, body, status, check] of rows) {
    const p = fill(path);
    const b = body === undefined ? undefined : JSON.parse(fill(JSON.stringify(body)));
    const res = await people.call(who, method, p, b);
    const what = `${who} ${method} ${p} ${JSON.stringify(b ?? null).slice(0, 100)}`;
    assert.equal(res.status, status, `${what}: ${res.text}`);
    // Every refusal says why, in Russian.
    if (status >= 400) assert.ok(hasCyrillic(res.json?.detail), `${what}: ${res.text}`);
    check?.(res.json, scene);
  }
  return scene;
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
