import { describe, expect, it } from 'vitest';
import { SyncController } from './sync-controller';

// One step: at `now`, the local player at `local` (▶ playing, ‖ paused), the room at `room`;
// the expected correction as "cmd reason t" or '—', and the health after it.
type Step = [now: number, local: string, room: string, fix: string, health?: 'healthy' | 'degraded'];

const pair = (s: string) => ({ playing: s.startsWith('▶'), t: Number(s.slice(1)) });

function run(steps: Step[], before?: (c: SyncController) => void) {
  const c = new SyncController();
  before?.(c);
  for (const [now, local, room, fix, health] of steps) {
    const got = c.reconcile(pair(local), pair(room), now);
    const text = got
      ? `${got.cmd} ${got.reason} ${got.t}${got.cmd === 'resync' ? ` ${got.playing}` : ''}`
      : '—';
    expect(text, `at ${now}`).toBe(fix);
    if (health) expect(c.health, `health at ${now}`).toBe(health);
  }
}

describe('the sync controller', () => {
  it.each<[string, Step[]]>([
    [
      'a paused room tolerates 0.35 s and fixes more at once',
      [
        [0, '‖100.3', '‖100', '—', 'healthy'],
        [100, '‖100.4', '‖100', 'seek paused 100'],
        [200, '‖99.5', '‖100', 'seek paused 100'],
      ],
    ],
    [
      'a playing room: soft seeks under a cooldown and a burst limit, then gives up until the window frees',
      [
        [0, '▶51.5', '▶50', 'seek soft 50'],
        [500, '▶51.5', '▶50', '—'],
        [1300, '▶51.5', '▶50', 'seek soft 50'],
        [2600, '▶51.5', '▶50', '—', 'degraded'],
        [5100, '▶51.5', '▶50', 'seek soft 50'],
      ],
    ],
    [
      'a hard seek comes whatever the burst count, once the cooldown has passed',
      [
        [0, '▶51.5', '▶50', 'seek soft 50'],
        [1300, '▶51.5', '▶50', 'seek soft 50'],
        [2000, '▶53', '▶50', '—'],
        [2500, '▶53', '▶50', 'seek hard 50'],
      ],
    ],
    [
      'drift within tolerance is left alone and brings the health back',
      [
        [0, '▶51.5', '▶50', 'seek soft 50'],
        [1300, '▶51.5', '▶50', 'seek soft 50'],
        [2600, '▶51.5', '▶50', '—', 'degraded'],
        [2800, '▶50.9', '▶50', '—', 'healthy'],
      ],
    ],
    [
      'a wrong play state is fixed at every tick, cooldown or not',
      [
        [0, '▶53', '▶50', 'seek hard 50'],
        [100, '‖50', '▶50.1', 'resync state 50.1 true'],
        [200, '▶50', '‖50', 'resync state 50 false'],
      ],
    ],
  ])('%s', (_n, steps) => run(steps));

  it('leaves the player alone after the viewer acted, for the given time or the default 1200 ms', () => {
    run(
      [
        [1000, '‖50', '▶50', '—'],
        [2199, '‖50', '▶50', '—'],
        [2200, '‖50', '▶50', 'resync state 50 true'],
      ],
      (c) => c.noteUserIntent(1000),
    );
    run(
      [
        [2999, '▶90', '▶50', '—'],
        [3000, '▶90', '▶50', 'seek hard 50'],
      ],
      (c) => {
        c.noteUserIntent(0, 3000);
        c.noteUserIntent(0); // a shorter holdoff never cuts a longer one
      },
    );
  });

  it('starts afresh on reset', () => {
    const c = new SyncController();
    c.noteUserIntent(0, 10_000);
    c.reconcile(pair('▶51.5'), pair('▶50'), 0);
    c.reset();
    expect(c.reconcile(pair('▶51.5'), pair('▶50'), 1)).toMatchObject({ cmd: 'seek', reason: 'soft' });
  });
});
