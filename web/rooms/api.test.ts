import { beforeEach, describe, expect, it, vi } from 'vitest';
import { apiRequest, fetchBlob } from '../core/api';
import { RoomApi } from './api';
import { participant, room } from './testing/room-harness';

vi.mock('../core/api', async (original) => ({
  ...(await original<typeof import('../core/api')>()),
  apiRequest: vi.fn(),
  fetchBlob: vi.fn(),
}));
const request = vi.mocked(apiRequest);

const item = { id: 'q1', position: 1, is_current: true, media: { title: 'Клип' } };
const film = { film: null, match_source: null, media_id: 'm1' };
const newRoom = {
  room_name: 'Кино',
  description: null,
  playback_source: 'direct',
  video_url: 'https://v.example/a.mp4',
  video_title: 'A',
  video_thumbnail_url: null,
  is_public: true,
};
const code = 'A B/Ж'; // every variable part is percent-encoded
const at = 'rooms/A%20B%2F%D0%96';

beforeEach(() => request.mockReset());

describe('room calls', () => {
  it.each([
    [
      'listPublic',
      () => RoomApi.listPublic(),
      ['GET', 'rooms/public?q=&joinable_only=false&active_only=false&limit=40&offset=0'],
      [room],
    ],
    ['create', () => RoomApi.create(newRoom), ['POST', 'rooms', newRoom], room],
    ['deleteRoom', () => RoomApi.deleteRoom(code), ['DELETE', at], undefined],
    [
      'join without an avatar',
      () => RoomApi.join(code, 'Аня', null),
      ['POST', `${at}/participants`, { display_name: 'Аня' }],
      [participant('u')],
    ],
    ['leave', () => RoomApi.leave(code, 'u/1'), ['DELETE', `${at}/participants/u%2F1`], undefined],
    [
      'send',
      () => RoomApi.send(code, { text: 'a', reply_to_id: 'm1' }),
      ['POST', `${at}/messages`, { text: 'a', reply_to_id: 'm1', type: 'user' }],
      [],
    ],
    [
      'reportMessage',
      () => RoomApi.reportMessage(code, 'm1'),
      ['POST', `${at}/messages/m1/report`, { reason: null }],
      undefined,
    ],
    [
      'transferOwner',
      () => RoomApi.transferOwner(code, 'u'),
      ['PATCH', `${at}/owner`, { new_owner_user_id: 'u' }],
      [participant('u')],
    ],
    ['setClosed', () => RoomApi.setClosed(code, true), ['PATCH', `${at}/close`, { is_closed: true }], room],
    [
      'setDescription',
      () => RoomApi.setDescription(code, 'о'),
      ['PATCH', `${at}/description`, { description: 'о' }],
      room,
    ],
    ['banUser', () => RoomApi.banUser(code, 'u'), ['POST', `${at}/blocked-users`, { user_id: 'u' }], room],
    [
      'muteVoice',
      () => RoomApi.muteVoice(code, 'u'),
      ['POST', `${at}/participants/u/voice-mute`],
      { muted: true },
    ],
    [
      'voiceToken',
      () => RoomApi.voiceToken(code),
      ['GET', `${at}/voice-token`, undefined, { ownBackend: true }],
      { url: 'wss://v', token: 't' },
    ],
    [
      'enqueue',
      () =>
        RoomApi.enqueue(code, {
          title: 'К',
          source_type: 'vk_video',
          source_value: 'https://vk',
          thumbnail_url: null,
        }),
      [
        'POST',
        `${at}/queue`,
        { title: 'К', source_type: 'vk_video', source_value: 'https://vk', thumbnail_url: null },
      ],
      [item],
    ],
    ['queueRemove', () => RoomApi.queueRemove(code, 'q1'), ['DELETE', `${at}/queue/q1`], [item]],
    [
      'queueReorder',
      () => RoomApi.queueReorder(code, 'q1', 2),
      ['POST', `${at}/queue/reorder`, { item_id: 'q1', target_position: 2 }],
      [item],
    ],
    [
      'setCurrentFilm to none',
      () => RoomApi.setCurrentFilm(code, null),
      ['PUT', `${at}/current-film`, { film_id: null }],
      film,
    ],
    [
      'reportDuration',
      () => RoomApi.reportDuration(code, 'm1', 300),
      ['POST', `${at}/media/m1/duration`, { duration_seconds: 300 }],
      undefined,
    ],
    [
      'watchVerdict',
      () => RoomApi.watchVerdict(code),
      ['GET', `${at}/watch-verdict`],
      { verdict: 'ask', film: { id: 'f1', title: 'Ф' } },
    ],
    [
      'setWatched',
      () => RoomApi.setWatched('f 1', false),
      ['POST', 'films/f%201/watched', { watched: false }],
      undefined,
    ],
    [
      'latestEvening',
      () => RoomApi.latestEvening(),
      ['GET', 'evenings/latest'],
      { id: 'e1', started_at: '2026' },
    ],
    ['block', () => RoomApi.block('u 1'), ['POST', 'users/u%201/block'], undefined],
    [
      'reportRoom',
      () => RoomApi.reportRoom('r1', 'Запрещённый контент'),
      ['POST', 'reports', { target_type: 'room', target_id: 'r1', reason: 'Запрещённый контент' }],
      undefined,
    ],
  ])('%s', async (_n, call, sent, answer) => {
    request.mockResolvedValueOnce(answer);
    await call();
    expect(request).toHaveBeenCalledWith(...sent);
  });

  it('sends each playback change with a fresh event id', async () => {
    request.mockResolvedValue({ seq: 2, is_playing: true, anchor_position_ms: 0, anchor_updated_at_ms: 0 });
    const change = {
      is_playing: true,
      position_seconds: 3,
      op: 'play' as const,
      base_seq: 1,
      media_epoch: 0,
    };
    await RoomApi.updatePlayback('R', change);
    await RoomApi.updatePlayback('R', change);
    const ids = request.mock.calls.map((c) => (c[2] as { event_id: string }).event_id);
    expect(ids[0]).toMatch(/^[0-9a-f-]{36}$/);
    expect(ids[0]).not.toBe(ids[1]);
    expect(request.mock.calls[0][2]).toMatchObject(change);
  });

  it.each([
    ['a room without a code', () => RoomApi.get('R'), { room_name: 'x' }],
    ['a voice answer without a token', () => RoomApi.voiceToken('R'), { url: 'wss://v' }],
    ['a mute answer without the flag', () => RoomApi.muteVoice('R', 'u'), {}],
    ['a playlist that is not a list', () => RoomApi.queueRemove('R', 'q'), { items: [] }],
    ['a host answer that is neither', () => RoomApi.setClosed('R', true), { ok: true }],
  ])('refuses %s', async (_n, call, answer) => {
    request.mockResolvedValueOnce(answer);
    await expect(call()).rejects.toThrow('unreadable answer');
  });

  it('reads no evening as none, and fetches the card picture as a blob', async () => {
    request.mockResolvedValueOnce(null);
    expect(await RoomApi.latestEvening()).toBeNull();
    vi.mocked(fetchBlob).mockResolvedValueOnce(null);
    await RoomApi.eveningCard('e 1');
    expect(fetchBlob).toHaveBeenCalledWith('evenings/e%201/card.jpg?format=story');
  });
});
