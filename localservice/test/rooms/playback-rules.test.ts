// Pure playback rules: who may change playback, stale bases and where the room is now.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  expectedPositionMs,
  judgePlaybackChange,
  NO_RIGHT,
  STALE_BASE,
  type PlaybackRights,
  type PlaybackState,
} from '../../src/rooms/media/rules.ts';

const NOW = 1_000_000;
// Paused at 60 s, and the same state playing since 10 s ago (so it is at 70 s now).
const paused: PlaybackState = {
  seq: 4,
  media_epoch: 1,
  is_playing: false,
  anchor_position_ms: 60_000,
  anchor_updated_at_ms: NOW - 10_000,
  playback_rate: 1,
};
const playing: PlaybackState = { ...paused, is_playing: true };

const host: PlaybackRights = { owner: true, can_seek: false, can_pause: false };
const all: PlaybackRights = { owner: false, can_seek: true, can_pause: true };
const seekOnly: PlaybackRights = { owner: false, can_seek: true, can_pause: false };
const pauseOnly: PlaybackRights = { owner: false, can_seek: false, can_pause: true };
const none: PlaybackRights = { owner: false, can_seek: false, can_pause: false };

const change = (is_playing: boolean, position_ms: number, extra: object = {}) => ({
  is_playing,
  position_ms,
  base_seq: 4,
  media_epoch: 1,
  applied_before: false,
  ...extra,
});

describe('playback authority', () => {
  it('knows where the room is now', () => {
    assert.equal(expectedPositionMs(paused, NOW), 60_000);
    assert.equal(expectedPositionMs(playing, NOW), 70_000);
    assert.equal(expectedPositionMs({ ...playing, playback_rate: 2 }, NOW), 80_000);
    // A client clock ahead of the anchor never moves the room backwards.
    assert.equal(expectedPositionMs(playing, NOW - 20_000), 60_000);
  });

  it('judges a change by what it does, not by what it is called', () => {
    const cases: [string, PlaybackState, ReturnType<typeof change>, PlaybackRights, string][] = [
      ['the host may do anything', playing, change(false, 5_000), host, 'apply'],
      ['pause where the room is, with the pause right', playing, change(false, 70_300), pauseOnly, 'apply'],
      ['pause where the room is, without it', playing, change(false, 70_000), seekOnly, 'refuse 403'],
      [
        'a "pause" that also jumps, without the seek right',
        paused,
        change(false, 300_000),
        pauseOnly,
        'refuse 403',
      ],
      [
        'a "seek" that also starts, without the pause right',
        paused,
        change(true, 90_000),
        seekOnly,
        'refuse 403',
      ],
      [
        'a seek keeping the play state, with the seek right',
        playing,
        change(true, 10_000),
        seekOnly,
        'apply',
      ],
      ['a seek keeping the play state, without it', playing, change(true, 10_000), pauseOnly, 'refuse 403'],
      ['play from where it stands, drift within tolerance', paused, change(true, 61_900), pauseOnly, 'apply'],
      ['just past the tolerance', paused, change(true, 62_001), pauseOnly, 'refuse 403'],
      ['nothing changes, no rights at all', paused, change(false, 60_000), none, 'apply'],
      ['a stale base', playing, change(false, 70_000, { base_seq: 3 }), all, 'refuse 409'],
      ['another video', playing, change(false, 70_000, { media_epoch: 0 }), all, 'refuse 409'],
      [
        'the last change again',
        playing,
        change(false, 1, { base_seq: 3, applied_before: true }),
        none,
        'repeat',
      ],
    ];
    for (const [name, state, c, rights, expected] of cases) {
      const v = judgePlaybackChange(state, c, rights, NOW);
      const got = v.kind === 'refuse' ? `refuse ${v.status}` : v.kind;
      assert.equal(got, expected, name);
      if (v.kind === 'refuse') assert.equal(v.detail, v.status === 403 ? NO_RIGHT : STALE_BASE, name);
    }
  });

  it('anchors where the change asks only for those who may move the video', () => {
    const cases: [PlaybackRights, number][] = [
      [all, 71_500],
      [host, 71_500],
      // Without the seek right the pause lands exactly where the room is, not on the viewer's drift.
      [pauseOnly, 70_000],
    ];
    for (const [rights, anchor] of cases) {
      const v = judgePlaybackChange(playing, change(false, 71_500), rights, NOW);
      assert.deepEqual(v, {
        kind: 'apply',
        is_playing: false,
        anchor_position_ms: anchor,
        anchor_updated_at_ms: NOW,
      });
    }
  });

  it('never anchors past the known end of the video', () => {
    // The room plays at 70 s of a 75 s video.
    const cases: [string, ReturnType<typeof change>, PlaybackRights, number | null, string, number?][] = [
      ['+10 s near the end lands on the end', change(true, 80_000), all, 75_000, 'apply', 75_000],
      ['with no length known it lands where asked', change(true, 80_000), all, null, 'apply', 80_000],
      ['far past the end is still a move', change(true, 500_000), pauseOnly, 75_000, 'refuse 403'],
    ];
    for (const [name, c, rights, duration, expected, anchor] of cases) {
      const v = judgePlaybackChange(playing, c, rights, NOW, duration);
      assert.equal(v.kind === 'refuse' ? `refuse ${v.status}` : v.kind, expected, name);
      if (v.kind === 'apply') assert.equal(v.anchor_position_ms, anchor, name);
    }
    // A room that has run past its end counts as at the end: a pause there stays at the end.
    const late = judgePlaybackChange(playing, change(false, 75_000), pauseOnly, NOW + 30_000, 75_000);
    assert.deepEqual(late, {
      kind: 'apply',
      is_playing: false,
      anchor_position_ms: 75_000,
      anchor_updated_at_ms: NOW + 30_000,
    });
  });
});
