import { describe, expect, it } from 'vitest';
import { ApiError } from '../../core/api';
import { onBlocked } from '../../social/people';
import { msg, roomHarness } from '../testing/room-harness';
import { MARK as M } from './codec';

const h = roomHarness();
const ops = () => h.store.getState();

describe('sending', () => {
  it('posts the trimmed text with its reply, and shows the answer as new messages', async () => {
    const heard: string[][] = [];
    h.store.onNewMessages((list) => heard.push(list.map((m) => m.id)));
    await h.enter();
    h.api.send.mockResolvedValueOnce([msg('mine', '2026-01-01T10:00', { user_id: 'demo-anya' })]);
    expect(await ops().send('  привет  ', { replyToId: 'm0' })).toBe(true);
    expect(h.api.send).toHaveBeenCalledWith('ROOM1', { text: 'привет', reply_to_id: 'm0' });
    expect(ops().messages.map((m) => m.id)).toEqual(['mine']);
    expect(heard).toEqual([['mine']]);
  });

  it('ties a message to a moment of the video', async () => {
    await h.enter();
    await ops().send('смотри', { momentSeconds: 95.04 });
    expect(h.api.send).toHaveBeenCalledWith('ROOM1', {
      text: `${M}m:95.0${M}смотри`,
      wire_payload: { kind: 'moment', seconds: 95.04, text: 'смотри' },
    });
  });

  it.each([
    ['blank text', async () => (await h.enter(), ops().send('   '))],
    ['no room', () => ops().send('привет')],
  ])('sends nothing for %s', async (_n, run) => {
    expect(await run()).toBe(false);
    expect(h.api.send).not.toHaveBeenCalled();
  });

  it('says why a message did not go, in the room it was written in only', async () => {
    await h.enter();
    h.api.send.mockRejectedValueOnce(new ApiError(500, 'Сервис занят.'));
    expect(await ops().send('a')).toBe(false);
    expect(ops().error).toBe('Не удалось отправить сообщение. Сервис занят.');

    let fail!: (e: unknown) => void;
    h.api.send.mockImplementationOnce(() => new Promise((_r, reject) => (fail = reject)));
    const late = ops().send('b');
    await h.flush();
    await ops().join('ROOM2');
    fail(new ApiError(500, 'Сервис занят.'));
    expect(await late).toBe(false);
    expect(ops().error).toBeNull();
  });
});

describe('what the chat carries besides text', () => {
  it.each([
    ['a reaction', () => ops().react('m1', '🔥'), `${M}mr:m1${M}🔥`],
    ['a note at a moment', () => ops().addNote(' сцена ', 61.26), `${M}nt:{"a":"c","t":"сцена","s":61.3}`],
    ['a note', () => ops().addNote('сцена'), `${M}nt:{"a":"c","t":"сцена"}`],
    ['a note deleted', () => ops().deleteNote('n1'), `${M}nt:{"a":"d","id":"n1"}`],
    ['a poll', () => ops().createPoll('Что?', ['А', 'Б']), `${M}p:{"a":"c","q":"Что?","o":["А","Б"]}`],
    ['a vote', () => ops().votePoll('p1', 2), `${M}p:{"a":"v","id":"p1","i":2}`],
    ['a poll closed', () => ops().closePoll('p1'), `${M}p:{"a":"x","id":"p1"}`],
    ['a timed reaction', () => ops().sendTimedReaction(3.25, '😂'), `${M}r:3.3${M}😂`],
    ['the countdown', () => ops().sendCountdown(0), `${M}cd:0`],
  ])('%s', async (_n, run, text) => {
    await h.enter();
    await run();
    expect(h.api.send).toHaveBeenCalledTimes(1);
    expect((h.api.send.mock.calls[0] as unknown as [string, { text: string }])[1].text).toBe(text);
  });

  it('reports a message and tells whether it worked', async () => {
    expect(await ops().report('m1')).toBe(false); // no room
    await h.enter();
    expect(await ops().report('m1')).toBe(true);
    expect(h.api.reportMessage).toHaveBeenCalledWith('ROOM1', 'm1');
    h.api.reportMessage.mockRejectedValueOnce(new ApiError(500, null));
    expect(await ops().report('m1')).toBe(false);
  });

  it('blocks a user service-wide, tells the other screens, and keeps them blocked after leaving', async () => {
    const told: string[] = [];
    const off = onBlocked((id) => told.push(id));
    await h.enter();
    expect(await ops().block('demo-mark')).toBe(true);
    h.api.block.mockRejectedValueOnce(new ApiError(500, null));
    expect(await ops().block('demo-liza')).toBe(false);
    await ops().leave();
    off();
    expect([...ops().blocked]).toEqual(['demo-mark']);
    expect(told).toEqual(['demo-mark']);
  });
});
