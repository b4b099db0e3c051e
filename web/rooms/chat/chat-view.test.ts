import { describe, expect, it, vi } from 'vitest';
import type { RoomMessage } from './records';
import { chatView, createChatView, foldChat, reactionPills, type ChatView } from './chat-view';
import { encoded, MARK as M, type PollEvent } from './codec';
import { isEmojiOnly } from '../reactions/emoji';

let clock = 0;
/** A message of `user` posted after the ones before it. */
function msg(
  id: string,
  user: string | null,
  body: string | { text: string; wire_payload?: unknown },
  extra: Partial<RoomMessage> = {},
): RoomMessage {
  const { text, wire_payload } = typeof body === 'string' ? { text: body, wire_payload: undefined } : body;
  clock += 1;
  return {
    id,
    user_id: user,
    display_name: user ? `Имя ${user}` : null,
    avatar_url: null,
    text,
    type: 'user',
    ...(wire_payload === undefined ? {} : { wire_payload }),
    // A real time, so that text order is history order however many messages a file makes.
    created_at: new Date(Date.UTC(2026, 0, 1) + clock * 1000).toISOString(),
    ...extra,
  };
}
const poll = (e: PollEvent) => encoded.poll(e);
const none = new Set<string>();
const rowIds = (v: ChatView) => v.chat.map((r) => r.message.id);

describe('chat rows', () => {
  it('shows plain messages and moments, and nothing else', () => {
    const history = [
      msg('a', 'u1', 'привет'),
      msg('b', 'u2', encoded.moment(42, 'вот')),
      msg('c', 'u2', '🔥', { type: 'EMOJI' }),
      msg('d', 'u1', encoded.timedReaction(3, '🔥')),
      msg('e', 'u1', `${M}pt:0.5${M}0.5`),
      msg('f', 'u1', encoded.countdown(5)),
      msg('g', 'u1', encoded.messageReaction('a', '🔥')),
      msg('h', 'u1', encoded.note({ a: 'c', t: 'т' })),
      msg('i', null, 'Кто-то вошёл', { type: 'system' }),
      msg('j', 'u1', `${M}??`),
    ];
    const v = foldChat(history, none);
    expect(rowIds(v)).toEqual(['a', 'b', 'i', 'j']);
    expect(v.chat[1]).toMatchObject({
      kind: 'message',
      payload: { kind: 'moment', seconds: 42, text: 'вот' },
      emojiOnly: false,
    });
    expect(v.chat[3]).toMatchObject({ payload: { kind: 'plain', text: '??' } });
  });

  it('skips a repeated id and every message of a blocked author', () => {
    const first = msg('a', 'u1', 'первое');
    const history = [
      first,
      { ...first, text: 'подмена' },
      msg('b', 'bad', 'плохое'),
      msg('c', 'bad', encoded.countdown(9)),
    ];
    const v = foldChat(history, new Set(['bad']));
    expect(v.chat.map((r) => r.kind === 'message' && r.payload)).toEqual([{ kind: 'plain', text: 'первое' }]);
    expect(v.countdownMs).toBeNull();
  });

  it.each([
    ['🔥', true],
    ['  ❤️ ', true],
    ['👍🏽', true],
    ['👨‍👩‍👧', true],
    ['🔥🔥', false],
    ['1', false],
    ['а', false],
    ['', false],
  ])('%j alone is shown large: %s', (text, large) => {
    expect(foldChat([msg('a', 'u1', text)], none).chat[0]).toMatchObject({ emojiOnly: large });
  });

  it.each([
    ['🔥', true],
    ['👍🏽', false],
    ['а', false],
  ])('without a grapheme segmenter, %j counts by code points: %s', (text, large) => {
    vi.stubGlobal('Intl', { ...Intl, Segmenter: undefined });
    try {
      expect(isEmojiOnly(text)).toBe(large);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each([
    ['https://cdn.example/a.png', 'https://cdn.example/a.png'],
    ['http://127.0.0.1/a.png', 'http://127.0.0.1/a.png'],
    ['javascript:alert(1)', null],
    ['data:image/png;base64,AAAA', null],
    ['/relative.png', null],
    ['not a url', null],
    [`https://a.example/${'x'.repeat(5000)}`, null],
  ])('an avatar %s reaches the screen as %s', (url, expected) => {
    const v = foldChat(
      [
        msg('a', 'u1', 'x', { avatar_url: url }),
        msg('n', 'u1', encoded.note({ a: 'c', t: 'т' }), { avatar_url: url }),
      ],
      none,
    );
    expect(v.chat[0].avatarUrl).toBe(expected);
    expect(v.notes[0].avatarUrl).toBe(expected);
  });
});

describe('polls', () => {
  const create = (id: string, user: string, options = ['А', 'Б']) =>
    msg(id, user, poll({ a: 'c', q: 'Что?', o: options }));

  it('counts what the rules allow and ignores the rest', () => {
    const history = [
      msg('x', 'u2', poll({ a: 'v', id: 'P1', i: 0 })), // before the poll exists
      create('P1', 'host', ['1', '2', '3', '4', '5', '6', '7', '8']),
      msg('h', 'host', poll({ a: 'v', id: 'p1', i: 3 })), // the creator votes like anyone
      msg('v1', 'u2', poll({ a: 'v', id: 'p1', i: 5 })),
      msg('v2', 'u3', poll({ a: 'v', id: 'P1', i: 6 })), // past the last option
      msg('v3', 'u4', poll({ a: 'v', id: 'p1', i: -1 })),
      msg('v4', 'u2', poll({ a: 'v', id: 'p1', i: 1 })), // replaces u2's vote
      msg('v5', null, poll({ a: 'v', id: 'p1', i: 2 })), // no author
      msg('v6', 'u5', poll({ a: 'v', id: 'nope', i: 0 })),
      msg('c1', 'u2', poll({ a: 'x', id: 'p1' })), // not the creator
      msg('v7', 'u6', poll({ a: 'v', id: 'p1', i: 0 })),
      msg('c2', 'host', poll({ a: 'x', id: 'p1' })),
      msg('v8', 'u4', poll({ a: 'v', id: 'p1', i: 3 })), // after the close
      msg('v9', 'u6', poll({ a: 'v', id: 'p1', i: 1 })),
    ];
    const v = foldChat(history, none);
    expect(v.polls.get('p1')).toEqual({
      id: 'p1',
      creatorId: 'host',
      question: 'Что?',
      options: ['1', '2', '3', '4', '5', '6'],
      votes: new Map([
        ['host', 3],
        ['u2', 1],
        ['u6', 0],
      ]),
      closed: true,
    });
    expect(v.chat).toEqual([expect.objectContaining({ kind: 'poll', pollId: 'p1' })]);
  });

  it.each([
    ['one option', poll({ a: 'c', q: 'Что?', o: ['А'] })],
    ['no question', `${M}p:{"a":"c","q":"","o":["А","Б"]}`],
    ['options that are not texts', `${M}p:{"a":"c","q":"Что?","o":[1,2]}`],
    ['JSON that is no event', `${M}p:{"a":"c"}`],
  ])('a create with %s makes no poll and no row', (_n, text) => {
    const v = foldChat([msg('p', 'u1', text)], none);
    expect(v.polls.size).toBe(0);
    expect(v.chat).toEqual([]);
  });

  it('takes the payload over the text', () => {
    const m = msg('p', 'u1', {
      text: 'Голосование',
      wire_payload: { kind: 'poll', event: { a: 'c', q: 'Из вложения', o: ['а', 'б'] } },
    });
    expect(foldChat([m], none).polls.get('p')?.question).toBe('Из вложения');
  });

  it('a second create under the same id changes nothing', () => {
    const v = foldChat(
      [create('P', 'u1'), msg('p', 'u2', poll({ a: 'c', q: 'Другое?', o: ['в', 'г'] }))],
      none,
    );
    expect(v.polls.get('p')?.creatorId).toBe('u1');
    expect(rowIds(v)).toEqual(['P']);
  });
});

describe('message reactions', () => {
  const react = (id: string, user: string, emoji: string, target = 'a') =>
    msg(id, user, encoded.messageReaction(target, emoji));

  it('toggles the same emoji off, replaces another, and keeps any single emoji but no other text', () => {
    const history = [
      msg('a', 'u1', 'смешно'),
      react('r1', 'u1', '😂'),
      react('r2', 'u1', '😂'), // off again
      react('r3', 'u2', '🔥'),
      react('r4', 'u2', '❤️'), // replaces
      react('r5', 'u3', '❤'), // the same heart without the selector
      react('r6', 'u4', '💩'), // not in the menu, but an emoji another client offers
      react('r7', 'u5', '🔥'),
      react('r8', 'u5', 'ха'), // text, not an emoji: neither replaces nor removes
      react('r9', 'u6', '👍🔥'), // two emoji
      react('r10', 'u7', '<b>'),
      msg('r11', null, encoded.messageReaction('a', '👍')), // no author
    ];
    const v = foldChat(history, none);
    expect(v.reactions.get('a')).toEqual(
      new Map([
        ['u2', '❤️'],
        ['u3', '❤️'],
        ['u4', '💩'],
        ['u5', '🔥'],
      ]),
    );
    expect(reactionPills(v, 'a', 'u5')).toEqual([
      { emoji: '❤️', count: 2, mine: false },
      { emoji: '💩', count: 1, mine: false },
      { emoji: '🔥', count: 1, mine: true },
    ]);
    expect(reactionPills(v, 'zzz', 'u5')).toEqual([]);
  });

  it('leaves no entry when the last reaction is taken back', () => {
    const v = foldChat([react('r1', 'u1', '👍'), react('r2', 'u1', '👍')], none);
    expect(v.reactions.has('a')).toBe(false);
  });
});

describe('notes', () => {
  const note = (
    id: string,
    user: string | null,
    event: Parameters<typeof encoded.note>[0],
    extra: Partial<RoomMessage> = {},
  ) => msg(id, user, encoded.note(event), extra);

  const owner = { ownerId: 'host', now: 0 };

  it('adds, deletes by author or owner only, ignores unknown deletes, newest first', () => {
    const history = [
      note('N1', 'u1', { a: 'c', t: 'первая', s: 61.26 }),
      note('n2', 'u2', { a: 'c', t: 'вторая' }, { display_name: '  ' }),
      note('n3', 'u3', { a: 'c', t: 'третья' }),
      note('n4', 'u3', { a: 'c', t: 'четвёртая' }),
      note('d1', 'u2', { a: 'd', id: 'n1' }), // not the author, not the owner: stays
      note('d2', 'u2', { a: 'd', id: 'unknown' }),
      note('d3', 'u3', { a: 'd', id: 'n3' }), // the author
      note('d4', 'host', { a: 'd', id: 'N4' }), // the owner
      note('d5', null, { a: 'd', id: 'n2' }), // nobody
      note('e1', 'u2', { a: 'c', t: '' }),
      msg('e2', 'u2', `${M}nt:{"a":"c","t":"x"`),
    ];
    const v = foldChat(history, none, owner);
    expect(v.notes).toEqual([
      {
        id: 'n2',
        authorId: 'u2',
        authorName: 'Гость',
        avatarUrl: null,
        text: 'вторая',
        seconds: null,
        createdAt: history[1].created_at,
      },
      {
        id: 'n1',
        authorId: 'u1',
        authorName: 'Имя u1',
        avatarUrl: null,
        text: 'первая',
        seconds: 61.3,
        createdAt: history[0].created_at,
      },
    ]);
  });

  it('a delete naming the id in another case removes it', () => {
    expect(
      foldChat([note('ab', 'u1', { a: 'c', t: 'т' }), note('d', 'u1', { a: 'd', id: 'AB' })], none, owner)
        .notes,
    ).toEqual([]);
  });
});

describe('after the room is handed over', () => {
  const now = Date.parse('2026-03-01T12:00:00Z');
  // What the service posts when «Сделать ведущим» is pressed.
  const handOver = (id: string, from: string, to: string, payload = true) =>
    msg(
      id,
      null,
      {
        text: `Имя ${to} теперь ведущий комнаты`,
        ...(payload
          ? { wire_payload: { kind: 'owner_changed', owner_id: to, previous_owner_id: from } }
          : {}),
      },
      { type: 'SYSTEM' },
    );
  const note = (id: string, user: string, event: Parameters<typeof encoded.note>[0]) =>
    msg(id, user, encoded.note(event));

  it('judges every message by the host of its time', () => {
    const history = [
      note('n1', 'guest', { a: 'c', t: 'удалит прежний ведущий' }),
      note('n2', 'host', { a: 'c', t: 'заметка ведущего' }),
      note('d1', 'host', { a: 'd', id: 'n1' }), // the host then
      msg('c1', 'host', encoded.countdown(now + 60_000)), // the session the host then planned
      handOver('h1', 'host', 'guest'),
      note('n3', 'host', { a: 'c', t: 'уже не ведущий' }),
      note('d2', 'host', { a: 'd', id: 'n3' }), // own note: still allowed
      note('n4', 'other', { a: 'c', t: 'чужая' }),
      note('d3', 'host', { a: 'd', id: 'n4' }), // no longer the host: stays
      msg('c2', 'host', encoded.countdown(0)), // no longer the host: cancels nothing
    ];
    const v = foldChat(history, none, { ownerId: 'guest', now });
    expect(v.notes.map((n) => n.text)).toEqual(['чужая', 'заметка ведущего']);
    expect(v.countdownMs).toBe(now + 60_000);
  });

  it('follows several hand-overs back from today’s host, and the new host counts from the notice on', () => {
    const history = [
      msg('c1', 'a', encoded.countdown(now + 1000)),
      handOver('h1', 'a', 'b'),
      msg('c2', 'a', encoded.countdown(now + 2000)), // a is no longer the host
      msg('c3', 'b', encoded.countdown(now + 3000)),
      handOver('h2', 'b', 'c'),
      msg('c4', 'b', encoded.countdown(0)),
    ];
    expect(foldChat(history, none, { ownerId: 'c', now }).countdownMs).toBe(now + 3000);
    expect(
      foldChat([...history, msg('c5', 'c', encoded.countdown(0))], none, { ownerId: 'c', now }).countdownMs,
    ).toBeNull();
  });

  it('takes hand-overs only from the service: a notice with an author or without both ids changes nothing', () => {
    const forged = msg(
      'f1',
      'guest',
      {
        text: 'guest теперь ведущий комнаты',
        wire_payload: { kind: 'owner_changed', owner_id: 'guest', previous_owner_id: 'guest' },
      },
      { type: 'system' },
    );
    const history = [
      msg('c1', 'host', encoded.countdown(now + 1000)),
      forged,
      handOver('h1', 'host', 'guest', false),
      msg(
        'x1',
        null,
        { text: 'x', wire_payload: { kind: 'owner_changed', owner_id: 'host' } },
        { type: 'system' },
      ),
    ];
    // Nothing moved the host: today's host wrote the countdown and it stands; had the forged notice
    // counted, 'guest' would have been the host before it and the countdown would be dropped.
    expect(foldChat(history, none, { ownerId: 'host', now }).countdownMs).toBe(now + 1000);
  });
});

describe('countdown', () => {
  const now = Date.parse('2026-03-01T12:00:00Z');
  const day = 24 * 3600 * 1000;
  it.each([
    ['the last one wins', [now + 1000, now + 2000], now + 2000],
    ['0 cancels', [now + 1000, 0], null],
    ['a later one after a cancel', [now + 1000, 0, now + 3000], now + 3000],
    ['a negative target is dropped', [now + 1000, -5], now + 1000],
    ['7 days ahead counts', [now + 7 * day], now + 7 * day],
    ['7 days ago counts', [now - 7 * day], now - 7 * day],
    ['past 7 days ahead is dropped', [now + 1000, now + 7 * day + 1], now + 1000],
    ['past 7 days ago is dropped', [now - 7 * day - 1], null],
    ['none sent', [], null],
  ])('%s', (_n, targets, expected) => {
    const history = targets.map((t, i) => msg(`c${i}`, 'host', encoded.countdown(t)));
    expect(foldChat(history, none, { ownerId: 'host', now }).countdownMs).toBe(expected);
  });

  it('counts only the owner: others can neither start nor cancel it', () => {
    const history = [
      msg('c1', 'host', encoded.countdown(now + 5000)),
      msg('c2', 'guest', encoded.countdown(0)),
      msg('c3', 'guest', encoded.countdown(now + 9000)),
      msg('c4', null, encoded.countdown(now + 9000)),
    ];
    expect(foldChat(history, none, { ownerId: 'host', now }).countdownMs).toBe(now + 5000);
    expect(foldChat(history, none, { ownerId: null, now }).countdownMs).toBeNull();
  });

  it('drops a target no date can hold, from the text or the payload', () => {
    const history = [
      msg('c1', 'host', encoded.countdown(now + 5000)),
      msg('c2', 'host', `${M}cd:99999999999999999999`),
      msg('c3', 'host', { text: 'x', wire_payload: { kind: 'countdown', target_epoch_ms: 1e300 } }),
      msg('c4', 'host', `${M}cd:9000000000000000`),
    ];
    const v = foldChat(history, none, { ownerId: 'host', now });
    expect(v.countdownMs).toBe(now + 5000);
  });
});

describe('order and caching', () => {
  it('gives the same view whatever order messages with equal times arrived in', () => {
    const at = { created_at: '2026-01-01T00:00:00Z' };
    const history = [
      msg('p', 'u1', poll({ a: 'c', q: 'Что?', o: ['А', 'Б'] }), at),
      msg('v', 'u2', poll({ a: 'v', id: 'p', i: 1 }), at),
      msg('x', 'u1', poll({ a: 'x', id: 'p' }), at),
      msg('r1', 'u2', encoded.messageReaction('p', '🔥'), at),
      msg('r2', 'u2', encoded.messageReaction('p', '😂'), at),
      msg('c1', 'u1', encoded.countdown(Date.parse(at.created_at) + 100), at),
      msg('c2', 'u1', encoded.countdown(Date.parse(at.created_at) + 200), at),
      msg('t', 'u2', 'текст', at),
    ];
    const views = [
      history,
      [...history].reverse(),
      [history[4], history[2], history[7], history[0], history[6], history[1], history[5], history[3]],
    ].map((h) => foldChat(h, none, { ownerId: 'u1', now: Date.parse(at.created_at) }));
    expect(views[0].countdownMs).not.toBeNull();
    expect(views[1]).toEqual(views[0]);
    expect(views[2]).toEqual(views[0]);
    expect(rowIds(views[0])).toEqual(['p', 't']);
  });

  it('answers the same object for the same list, set and owner, and folds again when one changes', () => {
    const clock = vi.fn(() => 0);
    const view = createChatView(clock);
    const list = [msg('a', 'u1', 'x')];
    const blocked = new Set<string>();
    const first = view(list, blocked);
    expect(view(list, blocked)).toBe(first);
    expect(clock).toHaveBeenCalledTimes(1);
    expect(view(list, blocked, 'u1')).not.toBe(first);
    expect(view(list, new Set(['u1'])).chat).toEqual([]);
    expect(view([...list], blocked)).not.toBe(first);
    expect(chatView(list, blocked)).toEqual(first);
  });
});

describe('hostile histories', () => {
  it('folds garbage without throwing and shows only what it can check', () => {
    const junk = [
      null,
      42,
      { id: 7, text: 'x' },
      msg('a', 'u1', { text: 'обычное', wire_payload: { kind: 'moment', seconds: 'NaN', text: {} } }),
      msg('b', 'u1', {
        text: `${M}p:${'['.repeat(5000)}`,
        wire_payload: { kind: 'poll', event: { a: 'v', id: { toString: null }, i: 0 } },
      }),
      msg('__proto__', 'u1', poll({ a: 'c', q: 'Что?', o: ['а', 'б'] })),
      msg('c', '__proto__', poll({ a: 'v', id: '__proto__', i: 1 })),
      msg('d', 'u1', encoded.messageReaction('constructor', '🔥')),
      msg('e', 'u1', encoded.note({ a: 'c', t: 'т', s: 1 }), {
        display_name: 5 as unknown as string,
        created_at: 9 as unknown as string,
      }),
    ] as unknown as RoomMessage[];
    const v = foldChat(junk, none);
    // b's payload is no event and its text no JSON: it shows as text without the marker.
    expect(rowIds(v)).toEqual(['a', 'b', '__proto__']);
    expect(v.chat[1]).toMatchObject({ payload: { kind: 'plain', text: `p:${'['.repeat(5000)}` } });
    expect(v.polls.get('__proto__')?.votes).toEqual(new Map([['__proto__', 1]]));
    expect(v.reactions.get('constructor')).toEqual(new Map([['u1', '🔥']]));
    expect(v.notes).toMatchObject([{ id: 'e', authorName: 'Гость', createdAt: '' }]);
  });
});

describe('fuzzed histories', () => {
  // A small seeded generator, so that a failure can be replayed.
  function rng(seed: number) {
    return () => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed / 0x7fffffff;
    };
  }
  const values = (r: () => number): unknown[] => [
    null,
    undefined,
    -1,
    0,
    6,
    1.5,
    NaN,
    Infinity,
    1e300,
    1e20,
    '',
    'p1',
    'P1',
    '__proto__',
    {},
    [],
    ['а', { toString: () => 'б' }],
    { toString: null },
    String(r()),
  ];
  const pick = <T>(r: () => number, xs: T[]): T => xs[Math.floor(r() * xs.length)];
  const heads = ['m:', 'p:', 'r:', 'mr:', 'pt:', 'cd:', 'nt:', 'x:', ''];
  const kinds = ['moment', 'poll', 'timed_reaction', 'countdown', 'message_reaction', 'pointer', 'note'];

  function hostileMessage(r: () => number, i: number): unknown {
    const v = () => pick(r, values(r));
    const obj = () => ({
      a: pick(r, ['c', 'v', 'x', 'd', 1]),
      q: v(),
      o: v(),
      id: v(),
      i: v(),
      t: v(),
      s: v(),
    });
    const json = () => {
      try {
        return JSON.stringify(obj()) ?? '';
      } catch {
        return '{';
      }
    };
    const str = () => {
      try {
        return String(v());
      } catch {
        return '[]';
      }
    };
    const text = pick(r, [
      () => `${M}${pick(r, heads)}${pick(r, [json(), str(), `${str()}${M}${str()}`])}`,
      () => str(),
      () => v(),
    ])();
    const wire =
      r() < 0.5
        ? {
            kind: pick(r, kinds),
            ...obj(),
            event: obj(),
            seconds: v(),
            emoji: v(),
            message_id: v(),
            target_epoch_ms: v(),
            x: v(),
            y: v(),
          }
        : v();
    return {
      id: r() < 0.9 ? pick(r, ['p1', 'P1', 'n1', `m${i}`, '__proto__']) : v(),
      user_id: pick(r, ['host', 'u1', 'u2', null, 5, '']),
      display_name: v(),
      avatar_url: pick(r, ['javascript:alert(1)', 'https://a.example/x.png', v()]),
      text,
      type: pick(r, ['user', 'emoji', 'system', 3, null]),
      wire_payload: wire,
      reply_to_id: v(),
      created_at: pick(r, ['2026-01-01T00:00:00Z', 'завтра', 7, null, `2026-01-01T00:00:0${i % 10}Z`]),
    };
  }

  it('never throws, and everything it shows is of the type the screen expects', () => {
    const now = Date.parse('2026-01-01T00:00:00Z');
    for (let seed = 1; seed <= 200; seed++) {
      const r = rng(seed);
      const history = Array.from({ length: 40 }, (_, i) => hostileMessage(r, i)) as RoomMessage[];
      const v = foldChat(history, new Set(['u2']), { ownerId: 'host', now });
      for (const row of v.chat) {
        expect(typeof row.message.id).toBe('string');
        if (row.kind === 'message') expect(typeof row.payload.text).toBe('string');
        else expect(v.polls.has(row.pollId)).toBe(true);
      }
      for (const p of v.polls.values()) {
        expect(typeof p.question).toBe('string');
        expect(p.options.every((o) => typeof o === 'string')).toBe(true);
        expect(p.options.length).toBeLessThanOrEqual(6);
        for (const i of p.votes.values())
          expect(Number.isInteger(i) && i >= 0 && i < p.options.length).toBe(true);
      }
      for (const n of v.notes) {
        expect([typeof n.id, typeof n.text, typeof n.authorName]).toEqual(['string', 'string', 'string']);
        expect(n.seconds === null || Number.isFinite(n.seconds)).toBe(true);
      }
      if (v.countdownMs !== null) expect(Math.abs(v.countdownMs - now)).toBeLessThanOrEqual(7 * 24 * 3600e3);
      for (const [id, byUser] of v.reactions) {
        expect(typeof id).toBe('string');
        for (const e of byUser.values()) expect(['❤️', '😂', '🔥', '😮', '😢', '👍']).toContain(e);
      }
    }
  });
});
