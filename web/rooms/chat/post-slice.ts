// Posting to the room chat: plain messages with a reply or a moment of the video, and everything
// else the chat carries (reactions, notes, polls, the countdown). Also reports and blocks from the
// message tools.
import { announceBlocked } from '../../social/people';
import { errorText } from '../../core/api';
import type { OutgoingMessage } from '../api';
import type { RoomSlice, SliceContext } from '../room-state';
import type { RoomMessage } from './records';
import { encoded, type PollEvent } from './codec';

export interface SendOptions {
  /** The moment of the video the message is about, in seconds. */
  momentSeconds?: number | null;
  replyToId?: string | null;
}

export interface PostOps {
  send(text: string, options?: SendOptions): Promise<boolean>;
  react(messageId: string, emoji: string): Promise<void>;
  report(messageId: string): Promise<boolean>;
  block(userId: string): Promise<boolean>;
  addNote(text: string, seconds?: number | null): Promise<boolean>;
  deleteNote(noteId: string): Promise<boolean>;
  createPoll(question: string, options: string[]): Promise<boolean>;
  votePoll(pollId: string, index: number): Promise<boolean>;
  closePoll(pollId: string): Promise<boolean>;
  sendTimedReaction(seconds: number, emoji: string): Promise<boolean>;
  sendCountdown(targetEpochMs: number): Promise<boolean>;
}

export function createPostSlice(
  ctx: SliceContext,
  chat: { merge(messages: RoomMessage[]): void },
): RoomSlice<PostOps> {
  const { api, set } = ctx;

  async function post(message: OutgoingMessage): Promise<boolean> {
    const scope = ctx.held();
    if (!scope) return false;
    try {
      const list = await api.send(scope.code, message);
      scope.ifCurrent(() => chat.merge(list));
      return true;
    } catch (e) {
      const out = await ctx.outOfRoom(scope, e);
      if (!out) scope.ifCurrent(() => set({ error: `Не удалось отправить сообщение. ${errorText(e)}` }));
      return false;
    }
  }

  const poll = (event: PollEvent) => post(encoded.poll(event));

  return {
    initial: {},
    ops: {
      send(raw, { momentSeconds, replyToId } = {}) {
        const text = raw.trim();
        if (!text) return Promise.resolve(false);
        const reply = replyToId ? { reply_to_id: replyToId } : {};
        const body = typeof momentSeconds === 'number' ? encoded.moment(momentSeconds, text) : { text };
        return post({ ...body, ...reply });
      },
      async react(messageId, emoji) {
        await post(encoded.messageReaction(messageId, emoji));
      },
      async report(messageId) {
        const scope = ctx.held();
        if (!scope) return false;
        return api.reportMessage(scope.code, messageId).then(
          () => true,
          () => false,
        );
      },
      async block(userId) {
        try {
          await api.block(userId);
        } catch {
          return false;
        }
        set({ blocked: new Set([...ctx.get().blocked, userId]) });
        // Friends, moods and other lists drop the person too.
        announceBlocked(userId);
        return true;
      },
      addNote(raw, seconds) {
        const t = raw.trim();
        if (!t) return Promise.resolve(false);
        return post(encoded.note(typeof seconds === 'number' ? { a: 'c', t, s: seconds } : { a: 'c', t }));
      },
      deleteNote: (noteId) => post(encoded.note({ a: 'd', id: noteId })),
      createPoll: (question, options) => poll({ a: 'c', q: question, o: options }),
      votePoll: (pollId, index) => poll({ a: 'v', id: pollId, i: index }),
      closePoll: (pollId) => poll({ a: 'x', id: pollId }),
      sendTimedReaction: (seconds, emoji) => post(encoded.timedReaction(seconds, emoji)),
      sendCountdown: (targetEpochMs) => post(encoded.countdown(targetEpochMs)),
    },
  };
}
