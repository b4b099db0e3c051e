import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import type { PlaybackState } from '../sync/records';
import type { Room } from '../types';
import { START_NOT_APPLIED, createAndEnter, type CreateRoomDeps, type RoomChoices } from './create-room';
import { DRAFT_SETTINGS_KEY } from './draft-settings';
import { readVideoLink } from './create-rules';

const made: Room = {
  room_id: 'NEW1',
  room_code: 'NEW1',
  room_name: 'Вечер',
  description: null,
  owner_id: 'u1',
  is_locked: false,
  is_public: false,
  current_media: null,
  video_url: null,
  playback_source: 'direct',
};
const state: PlaybackState = {
  seq: 7,
  media_epoch: 2,
  is_playing: false,
  anchor_position_ms: 0,
  anchor_updated_at_ms: 0,
  playback_rate: 1,
  video_url: null,
};

/** The dependencies, recording the order of what happened. */
function deps() {
  const steps: string[] = [];
  let held: string | null = null;
  const d = {
    steps,
    api: {
      create: vi.fn(async () => (steps.push('create'), made)),
      playback: vi.fn(async () => (steps.push('playback'), state)),
      updatePlayback: vi.fn(async () => (steps.push('seek'), state)),
    },
    join: vi.fn(async (code: string) => {
      steps.push(`join ${code}`);
      held = code;
    }),
    heldCode: () => held,
    notify: vi.fn((text: string) => void steps.push(`notify ${text}`)),
    close: vi.fn(() => void steps.push('close')),
  } satisfies CreateRoomDeps & { steps: string[] };
  return d;
}

const choices = (startOffset: 0 | 60 | 300 | 600): RoomChoices => ({
  name: '  Вечер  ',
  description: '  ',
  video: readVideoLink('https://youtu.be/abc?t=90', null)!,
  settings: { isPublic: false, startOffset },
});

afterEach(() => vi.restoreAllMocks());

describe('creating a room', () => {
  it('sends the choices, remembers them, seeks to the start moment, closes and joins', async () => {
    const d = deps();
    expect(await createAndEnter(d, choices(60))).toBeNull();
    expect(d.api.create.mock.calls).toEqual([
      [
        {
          room_name: 'Вечер',
          description: null,
          playback_source: 'direct',
          video_url: 'https://www.youtube.com/embed/abc?playsinline=1&rel=0&start=90',
          video_title: 'YouTube',
          video_thumbnail_url: null,
          is_public: false,
        },
      ],
    ]);
    expect(d.api.updatePlayback.mock.calls).toEqual([
      ['NEW1', { is_playing: false, position_seconds: 60, op: 'seek', base_seq: 7, media_epoch: 2 }],
    ]);
    expect(d.steps).toEqual(['create', 'playback', 'seek', 'close', 'join NEW1']);
    expect(JSON.parse(localStorage.getItem(DRAFT_SETTINGS_KEY)!)).toEqual({
      isPublic: false,
      startOffset: 60,
    });
  });

  it('starting from the beginning asks nothing of the playback', async () => {
    const d = deps();
    await createAndEnter(d, choices(0));
    expect(d.steps).toEqual(['create', 'close', 'join NEW1']);
  });

  it('tells the user in the room when the start moment could not be applied', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const d = deps();
    d.api.updatePlayback.mockRejectedValueOnce(new ApiError(409, 'Состояние устарело'));
    expect(await createAndEnter(d, choices(300))).toBeNull();
    expect(d.steps).toEqual(['create', 'playback', 'close', 'join NEW1', `notify ${START_NOT_APPLIED}`]);
    expect(warn).toHaveBeenCalledWith('start position (не критично)', expect.any(ApiError));
  });

  it('says nothing in a room the join did not reach', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const d = deps();
    d.api.playback.mockRejectedValueOnce(new Error('offline'));
    d.join.mockImplementationOnce(async () => void d.steps.push('join failed'));
    await createAndEnter(d, choices(600));
    expect(d.notify).not.toHaveBeenCalled();
  });

  it('a refused creation keeps the page open with the service text and remembers nothing', async () => {
    const d = deps();
    d.api.create.mockRejectedValueOnce(new ApiError(400, 'Название комнаты — от 1 до 100 символов.'));
    expect(await createAndEnter(d, choices(60))).toBe(
      'Не удалось создать комнату. Название комнаты — от 1 до 100 символов.',
    );
    expect(d.steps).toEqual([]);
    expect(localStorage.getItem(DRAFT_SETTINGS_KEY)).toBeNull();
  });
});
