// @vitest-environment node
// The room state's operations against a real stand-in: Аня acts through her store, the others
// through their own calls and channels, and everyone sees what the service then says.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { RoomApi } from './api';
import { roomChatView, type ChatView } from './chat/chat-view';
import { encoded } from './chat/codec';
import { makeRoomStore, startStandIn, waitFor, type Person } from './testing/stand-in';
import type { NewQueueItem } from './playlist/records';

const standIn = startStandIn();
const RoomStore = makeRoomStore();
const anya = () => RoomStore.getState();

afterEach(async () => {
  await anya().leave();
});

const video = (name: string): NewQueueItem => ({
  title: name,
  source_type: 'direct_url',
  source_value: `https://video.example/${name}.mp4`,
  thumbnail_url: null,
});

/** A room Аня made herself, with her in it and the others joined from their own computers. */
async function hostedRoom(...others: Person[]): Promise<string> {
  const room = await RoomApi.create({
    room_name: 'Вечер у Ани',
    description: null,
    playback_source: 'direct',
    video_url: 'https://video.example/first.mp4',
    video_title: 'Первое',
    video_thumbnail_url: null,
    is_public: true,
  });
  for (const who of others) await joinAs(who, room.room_code);
  await anya().join(room.room_code);
  await waitFor(() => expect(anya().status).toBe('connected'));
  return room.room_code;
}

async function joinAs(who: Person, code: string): Promise<number> {
  return (await standIn.call(who, 'POST', `rooms/${code}/participants`, { display_name: who })).status;
}

const ids = () => anya().participants.map((p) => p.user_id);

describe('the playlist', () => {
  it('takes additions, a new order and removals, and the others hear each change', async () => {
    const code = await hostedRoom('demo-mark');
    const mark = standIn.channel('demo-mark', code);
    expect(await anya().enqueue(video('second'))).toBeNull();
    expect(await anya().enqueue(video('third'))).toBeNull();
    expect(anya().queue.map((q) => q.media.title)).toEqual(['Первое', 'second', 'third']);
    const third = anya().queue[2].id;
    expect(await anya().reorderQueue(third, 1)).toBeNull();
    expect(anya().queue.map((q) => q.media.title)).toEqual(['Первое', 'third', 'second']);
    expect(await anya().removeFromQueue(third)).toBeNull();
    expect(anya().queue.map((q) => q.media.title)).toEqual(['Первое', 'second']);
    await waitFor(() => {
      const last = mark.frames.filter((f) => f.type === 'ROOM_QUEUE_UPDATED').at(-1);
      expect(last?.type === 'ROOM_QUEUE_UPDATED' && last.items.map((i) => i.media.title)).toEqual([
        'Первое',
        'second',
      ]);
    });
  });

  it('a new video: its state is taken and its film asked for again', async () => {
    const api = { ...RoomApi, currentFilm: vi.fn(RoomApi.currentFilm) };
    const store = makeRoomStore(api);
    await standIn.control('rooms', {
      code: 'NEXT1',
      name: 'Дальше',
      host_id: 'demo-liza',
      participant_ids: ['demo-anya'],
      video: { source_value: 'https://video.example/a.mp4' },
      queue: [{ source_value: 'https://video.example/b.mp4' }],
    });
    await store.getState().join('NEXT1');
    await waitFor(() => expect(store.getState().playback).not.toBeNull());
    const before = store.getState().playback!;
    const asked = api.currentFilm.mock.calls.length;
    expect((await standIn.control('rooms/NEXT1/advance')).status).toBe(200);
    await waitFor(() => expect(store.getState().playback!.media_epoch).toBe(before.media_epoch + 1));
    await waitFor(() => expect(api.currentFilm.mock.calls.length).toBeGreaterThan(asked));
    await waitFor(() =>
      expect(store.getState().queue.find((q) => q.is_current)?.media.source_value).toMatch(/b\.mp4$/),
    );
    await store.getState().leave();
  });
});

describe('the host', () => {
  it('grants rights, locks, describes, mutes, removes, bans and hands over the room', async () => {
    const code = await hostedRoom('demo-mark', 'demo-liza');
    const mark = standIn.channel('demo-mark', code);
    await waitFor(() => expect(mark.channel.status).toBe('connected'));

    const rights = { can_seek: true, can_pause: true, can_change_video: false };
    expect(await anya().setPermissions('demo-mark', rights)).toBeNull();
    expect(anya().participants.find((p) => p.user_id === 'demo-mark')).toMatchObject(rights);

    expect(await anya().setLocked(true)).toBeNull();
    expect(anya().room?.is_locked).toBe(true);
    await waitFor(() =>
      expect(mark.frames).toContainEqual(
        expect.objectContaining({ type: 'ROOM_LOCK_STATE_CHANGED', isLocked: true }),
      ),
    );
    expect(await anya().setLocked(false)).toBeNull();
    expect(await anya().setDescription('Смотрим по пятницам')).toBeNull();
    expect(anya().room?.description).toBe('Смотрим по пятницам');

    expect(await anya().muteVoice('demo-mark')).toBe(true);
    expect(await anya().muteVoice('demo-mark')).toBe(false);

    expect(await anya().kick('demo-liza')).toBeNull();
    expect(ids()).not.toContain('demo-liza');
    expect(await joinAs('demo-liza', code)).toBe(200); // removed, not banned
    await waitFor(() => expect(ids()).toContain('demo-liza'));

    expect(await anya().banFromRoom('demo-mark')).toBeNull();
    expect(ids()).not.toContain('demo-mark');
    expect(await joinAs('demo-mark', code)).toBe(403);

    expect(await anya().transferOwner('demo-liza')).toBeNull();
    expect(anya().room?.owner_id).toBe('demo-liza');
    // No longer the host: the service refuses, and each refusal says what could not be done.
    expect(await anya().enqueue(video('mine'))).toBe(
      'Менять плейлист может ведущий или тот, кому он дал право на смену видео.',
    );
    expect(await anya().setLocked(true)).toMatch(/^Не удалось закрыть комнату\. \S/);
    expect(anya().room).not.toBeNull();
  });

  it('deleting the room takes everyone out, with the sentence', async () => {
    const code = await hostedRoom('demo-mark');
    expect((await RoomApi.listPublic()).map((r) => r.room_code)).toContain(code);
    const mark = standIn.channel('demo-mark', code);
    await waitFor(() => expect(mark.channel.status).toBe('connected'));
    const other = makeRoomStore();
    await RoomApi.deleteRoom(code);
    await waitFor(() => expect(anya()).toMatchObject({ room: null, error: 'Комнату удалили.' }));
    await waitFor(() => expect(mark.frames.map((f) => f.type)).toContain('ROOM_DELETED'));
    await other.getState().join(code);
    expect(other.getState().error).toMatch(/^Не удалось войти в комнату\. /);
  });
});

describe('the chat', () => {
  it('posts replies at a moment, reactions, polls, notes and the countdown, reports and blocks', async () => {
    const code = await hostedRoom('demo-mark');
    const mark = standIn.channel('demo-mark', code);
    await waitFor(() => expect(mark.channel.status).toBe('connected'));
    const said = await (
      await standIn.call('demo-mark', 'POST', `rooms/${code}/messages`, { text: 'Привет' })
    ).json();
    const markMessage = said[0].id as string;
    await waitFor(() => expect(anya().messages.map((m) => m.id)).toContain(markMessage));

    expect(await anya().send(' Смотри сюда ', { replyToId: markMessage, momentSeconds: 12.5 })).toBe(true);
    expect(anya().messages.at(-1)).toMatchObject({
      reply_to_id: markMessage,
      wire_payload: { kind: 'moment', seconds: 12.5, text: 'Смотри сюда' },
    });
    await anya().react(markMessage, '🔥');
    expect(await anya().createPoll('Что смотрим?', ['Дюну', 'Чужого'])).toBe(true);
    expect(await anya().addNote('лучшая сцена', 61.26)).toBe(true);
    expect(await anya().sendCountdown(Date.now() + 3400)).toBe(true);
    expect(await anya().sendTimedReaction(5, '😂')).toBe(true);
    await waitFor(() => {
      const kinds = mark.frames.flatMap((f) =>
        f.type === 'ROOM_MESSAGE_CREATED' && f.message.user_id === 'demo-anya'
          ? [(f.message.wire_payload as { kind?: string } | undefined)?.kind ?? 'text']
          : [],
      );
      expect(kinds).toEqual(['moment', 'message_reaction', 'poll', 'text', 'countdown', 'timed_reaction']);
    });
    expect(anya().error).toBeNull();

    expect(await anya().report(markMessage)).toBe(true);
    expect(await anya().report(anya().messages.at(-1)!.id)).toBe(false); // one's own
    expect(await anya().block('demo-mark')).toBe(true);
    expect([...anya().blocked]).toContain('demo-mark');
    expect((await RoomApi.blocks()).has('demo-mark')).toBe(true);
    await standIn.call('demo-anya', 'DELETE', 'users/demo-mark/block');
  });

  it('what the former host decided stands after the room is handed over, for everyone who folds it', async () => {
    const code = await hostedRoom('demo-mark');
    const said = await (
      await standIn.call(
        'demo-mark',
        'POST',
        `rooms/${code}/messages`,
        encoded.note({ a: 'c', t: 'спойлер' }),
      )
    ).json();
    const spoiler = (said[0].id as string).toLowerCase();
    await waitFor(() => expect(roomChatView(anya()).notes.map((n) => n.id)).toContain(spoiler));
    expect(await anya().deleteNote(spoiler)).toBe(true);
    const session = Date.now() + 3_600_000;
    expect(await anya().sendCountdown(session)).toBe(true);

    expect(await anya().transferOwner('demo-mark')).toBeNull();
    await waitFor(() => expect(anya().messages.at(-1)?.type).toBe('system'));
    const judged = (v: ChatView) => ({ notes: v.notes.map((n) => n.id), countdown: v.countdownMs });
    expect(judged(roomChatView(anya()))).toEqual({ notes: [], countdown: session });
    // Someone folding the whole history afresh, with the new host in the room record.
    const later = makeRoomStore();
    await later.getState().join(code);
    expect(later.getState().room?.owner_id).toBe('demo-mark');
    expect(judged(roomChatView(later.getState()))).toEqual({ notes: [], countdown: session });
    await later.getState().leave();
  });
});
