// Calls walked as tables: who calls what with which body, and what must come back. Rows run in order;
// `{name}` in a path or body stands for a value an earlier row kept in the scene.
import assert from 'node:assert/strict';
import { hasCyrillic } from '../helpers.ts';
import type { People, Person } from './support.ts';

export type Scene = Record<string, string>;
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type Check = (json: any, scene: Scene) => void;
/** Who calls, method, path, body, the status that must come back, and what else to check or keep. */
export type Row = [Person, string, string, unknown, number, Check?];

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
