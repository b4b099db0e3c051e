// @vitest-environment node
// The room state and its channel against a real stand-in: real HTTP, real WebSockets, real SQLite.
// Node's own environment, so that the sockets are Node's WebSocket client with its own events.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { makeRoomStore, startStandIn, waitFor, type Person } from './testing/stand-in';

const standIn = startStandIn();
const RoomStore = makeRoomStore();
const post = (path: string, body: unknown, who: Person, method = 'POST') =>
  standIn.call(who, method, path, body);
const control = standIn.control;
/** Марк, on his own computer: a raw channel and his own token. */
const markChannel = (code: string) => standIn.channel('demo-mark', code);

beforeAll(async () => {
  // Лиза hosts: Аня is an ordinary participant there, with rights Лиза can take away.
  await control('rooms', {
    code: 'KINO7',
    name: 'Кино у Лизы',
    host_id: 'demo-liza',
    participant_ids: ['demo-mark'],
  });
});

afterEach(async () => {
  await RoomStore.getState().leave();
});

describe('joining and leaving', () => {
  it('enters the room whose code is the trimmed upper-cased text, connects and gets the state', async () => {
    await RoomStore.getState().join('  kino7 ');
    const s = RoomStore.getState();
    expect(s.room?.room_code).toBe('KINO7');
    expect(s.error).toBeNull();
    expect(s.joining).toBe(false);
    expect(s.participants.map((p) => p.user_id).sort()).toEqual(['demo-anya', 'demo-mark']);
    expect(s.messages.at(-1)?.text).toBe('Аня заходит в комнату');
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    await waitFor(() => expect(RoomStore.getState().playback?.seq).toBeTypeOf('number'));
  });

  it('leaves: everything reset, the service no longer counts her, a late answer of the old join lands nowhere', async () => {
    await RoomStore.getState().join('KINO7');
    await RoomStore.getState().leave();
    expect(RoomStore.getState()).toMatchObject({
      room: null,
      playback: null,
      status: 'disconnected',
      participants: [],
    });
    const list = await (await standIn.call('demo-mark', 'GET', 'rooms/KINO7/participants')).json();
    expect(list.map((p: { user_id: string }) => p.user_id)).toEqual(['demo-mark']);

    const pending = RoomStore.getState().join('KINO7');
    await RoomStore.getState().leave();
    await pending;
    expect(RoomStore.getState().room).toBeNull();
    expect(RoomStore.getState().status).toBe('disconnected');
  });

  it('reports an unknown room with the service sentence', async () => {
    await RoomStore.getState().join('NOSUCH');
    expect(RoomStore.getState()).toMatchObject({
      room: null,
      error: 'Не удалось войти в комнату. Комната не найдена.',
    });
  });
});

describe('playback between two people', () => {
  it('a change by one reaches the other, and the sender hears its own broadcast too', async () => {
    await RoomStore.getState().join('KINO7');
    const mark = markChannel('KINO7');
    await waitFor(() => expect(mark.channel.status).toBe('connected'));
    await waitFor(() => expect(RoomStore.getState().playback).not.toBeNull());
    const before = RoomStore.getState().playback!;

    expect(await RoomStore.getState().play(42)).toBeNull();
    const accepted = RoomStore.getState().playback!;
    expect(accepted).toMatchObject({ seq: before.seq + 1, is_playing: true, anchor_position_ms: 42_000 });
    await waitFor(() =>
      expect(mark.frames.find((f) => f.type === 'STATE_BROADCAST')?.state).toMatchObject({
        seq: accepted.seq,
      }),
    );

    // Марк pauses from his side; Аня's state follows the broadcast.
    const res = await post(
      'rooms/KINO7/playback',
      { op: 'pause', is_playing: false, position_seconds: 50, base_seq: accepted.seq, media_epoch: 0 },
      'demo-mark',
    );
    expect(res.status).toBe(200);
    await waitFor(() =>
      expect(RoomStore.getState().playback).toMatchObject({ seq: accepted.seq + 1, is_playing: false }),
    );

    // Марк's typing shows for Аня under his name.
    mark.channel.sendTyping('Марк');
    await waitFor(() => expect(RoomStore.getState().typing).toEqual({ 'demo-mark': 'Марк' }));
    mark.channel.disconnect();
  });

  it('retries once on a stale base, and says so when the right was taken away', async () => {
    await RoomStore.getState().join('KINO7');
    await waitFor(() => expect(RoomStore.getState().playback).not.toBeNull());
    const held = RoomStore.getState().playback!;
    // Pretend a newer state never reached us: the first attempt is refused as stale, the retry wins.
    const res = await post(
      'rooms/KINO7/playback',
      { op: 'seek', is_playing: held.is_playing, position_seconds: 5, base_seq: held.seq, media_epoch: 0 },
      'demo-mark',
    );
    expect(res.status).toBe(200);
    RoomStore.setState({ playback: held });
    await RoomStore.getState().seekTo(90);
    expect(RoomStore.getState().error).toBeNull();
    expect(RoomStore.getState().playback).toMatchObject({ seq: held.seq + 2, anchor_position_ms: 90_000 });

    const taken = await post(
      'rooms/KINO7/participants/demo-anya/permissions',
      { can_pause: false },
      'demo-liza',
      'PATCH',
    );
    expect(taken.status).toBe(200);
    // Starting the paused room is what needs the pause right; the position stays where it is.
    expect(await RoomStore.getState().play(90)).toBe('Ведущий не выдал вам это право.');
    await RoomStore.getState().seekTo(-5); // the seek right stays; a negative time means the start
    expect(RoomStore.getState().playback?.anchor_position_ms).toBe(0);
  });

  it('comes back by itself after the connection is cut', async () => {
    await RoomStore.getState().join('KINO7');
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    const seen: string[] = [];
    const off = RoomStore.subscribe((s, prev) => {
      if (s.status !== prev.status) seen.push(s.status);
    });
    await control('faults', { drop_sockets: true });
    await waitFor(() => expect(seen).toContain('disconnected'));
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    off();
  });
});

describe('a participant the host removes', () => {
  // Her channel is closed and her leaving announced; either tells her store at once, long before
  // the chat poll (every 2.5 s) would find out.
  it('is out of the room within 2 s with a sentence', async () => {
    await RoomStore.getState().join('KINO7');
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    const res = await post('rooms/KINO7/participants/demo-anya', {}, 'demo-liza', 'DELETE');
    expect(res.status).toBe(204);
    await vi.waitFor(
      () =>
        expect(RoomStore.getState()).toMatchObject({
          room: null,
          status: 'disconnected',
          error: 'Вы больше не участник этой комнаты.',
        }),
      { timeout: 2000, interval: 20 },
    );
  });
});

describe('a short drop', () => {
  // Back after 2 s, before the chat poll (every 2.5 s) ever ran: what the channel announced to
  // nobody meanwhile must still arrive.
  it('brings, within 1 s of connecting again, who came in and what they wrote meanwhile', async () => {
    await control('rooms', { code: 'DROP1', name: 'Обрыв', host_id: 'demo-mark' });
    await RoomStore.getState().join('DROP1');
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'));
    await control('faults', { drop_sockets: true });
    await waitFor(() => expect(RoomStore.getState().status).not.toBe('connected'));
    expect((await post('rooms/DROP1/participants', { display_name: 'Лиза' }, 'demo-liza')).status).toBe(200);
    expect((await post('rooms/DROP1/messages', { text: 'Я тут' }, 'demo-liza')).status).toBe(200);
    expect(RoomStore.getState().status).not.toBe('connected');
    await waitFor(() => expect(RoomStore.getState().status).toBe('connected'), 4000);
    await waitFor(() => {
      const s = RoomStore.getState();
      expect(s.participants.map((p) => p.user_id)).toContain('demo-liza');
      expect(s.messages.map((m) => m.text)).toContain('Я тут');
    }, 1000);
  });
});

describe('an answer overtaken by a broadcast', () => {
  it('keeps the newer state when the answer to its own change comes last', async () => {
    await control('rooms', {
      code: 'ORDR1',
      name: 'Порядок',
      host_id: 'demo-mark',
      participant_ids: ['demo-anya'],
    });
    const rights = { can_seek: true, can_pause: true };
    expect(
      (await post('rooms/ORDR1/participants/demo-anya/permissions', rights, 'demo-mark', 'PATCH')).status,
    ).toBe(200);
    await RoomStore.getState().join('ORDR1');
    await waitFor(() => expect(RoomStore.getState().playback).not.toBeNull());
    const n = RoomStore.getState().playback!;
    // Аня's change is applied at once, but its answer is held back for a second.
    await control('rooms/answer-delay', { path_prefix: 'rooms/ORDR1/playback', delay_ms: 1000, count: 1 });
    const pending = RoomStore.getState().play(0);
    await waitFor(() => expect(RoomStore.getState().playback?.seq).toBe(n.seq + 1));
    const pause = {
      op: 'pause',
      is_playing: false,
      position_seconds: 0,
      base_seq: n.seq + 1,
      media_epoch: n.media_epoch,
    };
    expect((await post('rooms/ORDR1/playback', pause, 'demo-mark')).status).toBe(200);
    await waitFor(() => expect(RoomStore.getState().playback?.seq).toBe(n.seq + 2));
    expect(await pending).toBeNull();
    expect(RoomStore.getState().playback).toMatchObject({ seq: n.seq + 2, is_playing: false });
  });
});
