import { describe, expect, it } from 'vitest';
import {
  clip,
  decodeNote,
  encoded,
  encodeNote,
  LIMITS,
  MARK as M,
  MAX_SECONDS,
  parse,
  readPollEvent,
} from './codec';

describe('what each kind posts', () => {
  it.each([
    [
      'a moment: seconds with one decimal in the text, unrounded in the payload',
      encoded.moment(83.46, 'вот тут'),
      { text: `${M}m:83.5${M}вот тут`, wire_payload: { kind: 'moment', seconds: 83.46, text: 'вот тут' } },
    ],
    [
      'a moment before the start counts from 0',
      encoded.moment(-4, 'a'),
      { text: `${M}m:0.0${M}a`, wire_payload: { kind: 'moment', seconds: 0, text: 'a' } },
    ],
    [
      'a poll',
      encoded.poll({ a: 'c', q: 'Что смотрим?', o: ['А', 'Б'] }),
      {
        text: `${M}p:{"a":"c","q":"Что смотрим?","o":["А","Б"]}`,
        wire_payload: { kind: 'poll', event: { a: 'c', q: 'Что смотрим?', o: ['А', 'Б'] } },
      },
    ],
    [
      'a vote',
      encoded.poll({ a: 'v', id: 'm7', i: 1 }),
      {
        text: `${M}p:{"a":"v","id":"m7","i":1}`,
        wire_payload: { kind: 'poll', event: { a: 'v', id: 'm7', i: 1 } },
      },
    ],
    [
      'a timed reaction',
      encoded.timedReaction(12, '🔥'),
      { text: `${M}r:12.0${M}🔥`, wire_payload: { kind: 'timed_reaction', seconds: 12, emoji: '🔥' } },
    ],
    [
      'a countdown, rounded to whole milliseconds in both forms',
      encoded.countdown(1_700_000_000_123.6),
      {
        text: `${M}cd:1700000000124`,
        wire_payload: { kind: 'countdown', target_epoch_ms: 1_700_000_000_124 },
      },
    ],
    [
      'a message reaction',
      encoded.messageReaction('m1', '❤️'),
      { text: `${M}mr:m1${M}❤️`, wire_payload: { kind: 'message_reaction', message_id: 'm1', emoji: '❤️' } },
    ],
    [
      'a note with its time to one decimal, text only',
      encoded.note({ a: 'c', t: 'лучшая сцена', s: 61.26 }),
      { text: `${M}nt:{"a":"c","t":"лучшая сцена","s":61.3}` },
    ],
    ['a note deleted', encoded.note({ a: 'd', id: 'n1' }), { text: `${M}nt:{"a":"d","id":"n1"}` }],
  ])('%s', (_n, got, expected) => {
    expect(got).toEqual(expected);
  });
});

describe('reading back what each kind posts', () => {
  it.each([
    ['moment', encoded.moment(83.46, 'вот тут'), { kind: 'moment', seconds: 83.46, text: 'вот тут' }],
    [
      'poll',
      encoded.poll({ a: 'c', q: 'Что?', o: ['А', 'Б'] }),
      { kind: 'poll', event: { a: 'c', q: 'Что?', o: ['А', 'Б'] } },
    ],
    ['vote', encoded.poll({ a: 'v', id: 'm7', i: 1 }), { kind: 'poll', event: { a: 'v', id: 'm7', i: 1 } }],
    ['close', encoded.poll({ a: 'x', id: 'm7' }), { kind: 'poll', event: { a: 'x', id: 'm7' } }],
    [
      'timed reaction',
      encoded.timedReaction(12.25, '🔥'),
      { kind: 'timed_reaction', seconds: 12.25, emoji: '🔥' },
    ],
    [
      'countdown',
      encoded.countdown(1_700_000_000_000),
      { kind: 'countdown', targetEpochMs: 1_700_000_000_000 },
    ],
    [
      'message reaction',
      encoded.messageReaction('m1', '❤️'),
      { kind: 'message_reaction', messageId: 'm1', emoji: '❤️' },
    ],
    ['note', encoded.note({ a: 'c', t: 'сцена' }), { kind: 'note' }],
  ])('%s: from the payload and from the text alone', (_n, { text, wire_payload }, expected) => {
    expect(parse(text, wire_payload)).toEqual(expected);
    // Without the payload the text says the same, up to the one decimal of its seconds.
    const fromText = parse(text);
    if ('seconds' in expected)
      expect(fromText).toEqual({ ...expected, seconds: Number(expected.seconds.toFixed(1)) });
    else expect(fromText).toEqual(expected);
  });

  it.each([
    ['a note with its time', { a: 'c', t: 'лучшая сцена', s: 61.26 }, { a: 'c', t: 'лучшая сцена', s: 61.3 }],
    ['a note without a time', { a: 'c', t: 'x' }, { a: 'c', t: 'x' }],
    ['a delete', { a: 'd', id: 'N1' }, { a: 'd', id: 'N1' }],
  ] as const)('%s', (_n, event, expected) => {
    expect(decodeNote(encodeNote(event))).toEqual(expected);
  });
});

describe('reading the text form', () => {
  it.each([
    ['plain text', 'привет', { kind: 'plain', text: 'привет' }],
    ['a marker later in the text is plain', `а${M}m:1${M}б`, { kind: 'plain', text: `а${M}m:1${M}б` }],
    [
      'a moment text holding the marker is read back whole',
      `${M}m:5${M}а${M}б${M}`,
      { kind: 'moment', seconds: 5, text: `а${M}б${M}` },
    ],
    ['a moment with an empty text', `${M}m:5${M}`, { kind: 'moment', seconds: 5, text: '' }],
    ['a moment before the start counts from 0', `${M}m:-3${M}a`, { kind: 'moment', seconds: 0, text: 'a' }],
    [
      'a moment past any video is held',
      `${M}m:1e300${M}a`,
      { kind: 'moment', seconds: MAX_SECONDS, text: 'a' },
    ],
    ['a moment without its text is plain', `${M}m:5`, { kind: 'plain', text: 'm:5' }],
    ['a moment with empty seconds is plain', `${M}m:${M}a`, { kind: 'plain', text: `m:${M}a` }],
    ['a moment with blank seconds is plain', `${M}m: ${M}a`, { kind: 'plain', text: `m: ${M}a` }],
    ['a moment with NaN seconds is plain', `${M}m:NaN${M}a`, { kind: 'plain', text: `m:NaN${M}a` }],
    ['a moment with Infinity is plain', `${M}m:Infinity${M}a`, { kind: 'plain', text: `m:Infinity${M}a` }],
    ['a poll that is not JSON is plain', `${M}p:{a:c}`, { kind: 'plain', text: 'p:{a:c}' }],
    ['a poll of JSON that is no event is a poll of nothing', `${M}p:[1,2]`, { kind: 'poll', event: null }],
    ['a reaction without seconds is plain', `${M}r:${M}🔥`, { kind: 'plain', text: `r:${M}🔥` }],
    ['a reaction without an emoji is plain', `${M}r:3${M}`, { kind: 'plain', text: `r:3${M}` }],
    [
      'a message reaction',
      `${M}mr:m1${M}👍${M}rest`,
      { kind: 'message_reaction', messageId: 'm1', emoji: '👍' },
    ],
    ['a message reaction without an id is plain', `${M}mr:${M}👍`, { kind: 'plain', text: `mr:${M}👍` }],
    [
      'a message reaction with an id no message has is plain',
      `${M}mr:${'x'.repeat(300)}${M}👍`,
      { kind: 'plain', text: `mr:${'x'.repeat(300)}${M}👍` },
    ],
    ['a pointer, clamped to the picture', `${M}pt:0.25${M}7`, { kind: 'pointer', x: 0.25, y: 1 }],
    ['a pointer with empty pieces reads 0', `${M}pt:${M}`, { kind: 'pointer', x: 0, y: 0 }],
    ['a pointer with one piece is plain', `${M}pt:0.5`, { kind: 'plain', text: 'pt:0.5' }],
    ['a pointer with a word is plain', `${M}pt:a${M}1`, { kind: 'plain', text: `pt:a${M}1` }],
    [
      'a countdown, trimmed',
      `${M}cd: 1700000000000 `,
      { kind: 'countdown', targetEpochMs: 1_700_000_000_000 },
    ],
    ['an empty countdown reads 0', `${M}cd:`, { kind: 'countdown', targetEpochMs: 0 }],
    ['a countdown that is no integer is plain', `${M}cd:12.5`, { kind: 'plain', text: 'cd:12.5' }],
    [
      'a countdown past any date is plain',
      `${M}cd:9000000000000000`,
      { kind: 'plain', text: 'cd:9000000000000000' },
    ],
    ['a note, whatever follows', `${M}nt:garbage`, { kind: 'note' }],
    ['an unknown prefix is plain without the marker', `${M}zz1${M}🔥`, { kind: 'plain', text: `zz1${M}🔥` }],
    ['a signed countdown', `${M}cd:+5`, { kind: 'countdown', targetEpochMs: 5 }],
    ['the last date there is', `${M}cd:8640000000000000`, { kind: 'countdown', targetEpochMs: 8.64e15 }],
    ['the marker alone', M, { kind: 'plain', text: '' }],
  ])('%s', (_n, text, expected) => {
    expect(parse(text)).toEqual(expected);
  });

  it('keeps over-long texts to their bound without splitting a character', () => {
    const got = parse('😀'.repeat(LIMITS.text + 5));
    expect(got).toEqual({ kind: 'plain', text: '😀'.repeat(LIMITS.text) });
    expect(clip('а😀б', 2)).toBe('а😀');
  });
});

describe('reading the structured payload', () => {
  const text = `${M}m:1.0${M}из текста`;
  const fromText = { kind: 'moment', seconds: 1, text: 'из текста' };
  it.each([
    [
      'a whole moment wins over the text',
      { kind: 'moment', seconds: -2, text: 'x' },
      { kind: 'moment', seconds: 0, text: 'x' },
    ],
    ['a pointer, clamped', { kind: 'pointer', x: -1, y: 0.5 }, { kind: 'pointer', x: 0, y: 0.5 }],
    [
      'a countdown, rounded',
      { kind: 'countdown', target_epoch_ms: 5.6 },
      { kind: 'countdown', targetEpochMs: 6 },
    ],
    [
      'a message reaction',
      { kind: 'message_reaction', message_id: 'a', emoji: '🔥' },
      { kind: 'message_reaction', messageId: 'a', emoji: '🔥' },
    ],
    ['a moment without text', { kind: 'moment', seconds: 1 }, fromText],
    ['seconds as a string', { kind: 'moment', seconds: '1', text: 'x' }, fromText],
    ['seconds NaN', { kind: 'moment', seconds: NaN, text: 'x' }, fromText],
    ['seconds Infinity', { kind: 'timed_reaction', seconds: Infinity, emoji: '🔥' }, fromText],
    ['an empty emoji', { kind: 'timed_reaction', seconds: 1, emoji: '' }, fromText],
    ['an empty message id', { kind: 'message_reaction', message_id: '', emoji: '🔥' }, fromText],
    ['a countdown past any date', { kind: 'countdown', target_epoch_ms: 9e15 }, fromText],
    ['a pointer without y', { kind: 'pointer', x: 0.5 }, fromText],
    ['a pointer without x', { kind: 'pointer', y: 0.5 }, fromText],
    ['a countdown without its target', { kind: 'countdown' }, fromText],
    ['a message reaction without an emoji', { kind: 'message_reaction', message_id: 'a' }, fromText],
    ['a poll whose event is no event', { kind: 'poll', event: { a: 'v', id: 'p', i: 1.5 } }, fromText],
    ['a note, which has no payload', { kind: 'note' }, fromText],
    ['an unknown kind', { kind: 'sticker' }, fromText],
    ['an array', [1], fromText],
    ['null', null, fromText],
    ['a string', 'moment', fromText],
    ['fields only on the prototype', Object.create({ kind: 'moment', seconds: 1, text: 'x' }), fromText],
    [
      'a kind under __proto__',
      JSON.parse('{"__proto__":{"kind":"moment","seconds":1,"text":"x"}}'),
      fromText,
    ],
  ])('%s', (_n, wire, expected) => {
    expect(parse(text, wire)).toEqual(expected);
  });

  it('reads a text that is not a string as empty plain text', () => {
    expect(parse(42, undefined)).toEqual({ kind: 'plain', text: '' });
  });
});

describe('poll events', () => {
  it.each([
    ['a create', { a: 'c', q: 'В?', o: ['а', 'б'] }, { a: 'c', q: 'В?', o: ['а', 'б'] }],
    [
      'a create with long texts, cut to the composer limits',
      { a: 'c', q: 'q'.repeat(500), o: ['o'.repeat(500)] },
      { a: 'c', q: 'q'.repeat(LIMITS.question), o: ['o'.repeat(LIMITS.option)] },
    ],
    ['a create without a question', { a: 'c', q: '', o: ['а', 'б'] }, null],
    ['a create with an option that is not text', { a: 'c', q: 'В?', o: ['а', 2] }, null],
    ['a create whose options are not a list', { a: 'c', q: 'В?', o: 'аб' }, null],
    ['a vote', { a: 'v', id: 'p', i: 0 }, { a: 'v', id: 'p', i: 0 }],
    ['a vote with a fractional index', { a: 'v', id: 'p', i: 0.5 }, null],
    ['a vote with a huge index', { a: 'v', id: 'p', i: 1e300 }, null],
    ['a vote with the index as text', { a: 'v', id: 'p', i: '1' }, null],
    ['a vote without an id', { a: 'v', i: 1 }, null],
    ['a close', { a: 'x', id: 'p' }, { a: 'x', id: 'p' }],
    ['a close with a numeric id', { a: 'x', id: 7 }, null],
    ['an unknown action', { a: 'z', id: 'p' }, null],
  ])('%s', (_n, event, expected) => {
    expect(readPollEvent(event)).toEqual(expected);
  });
});

describe('decodeNote', () => {
  it.each([
    [
      'a create with its time held to be a moment',
      `${M}nt:{"a":"c","t":"т","s":-5}`,
      { a: 'c', t: 'т', s: 0 },
    ],
    ['a create with a time that is no number', `${M}nt:{"a":"c","t":"т","s":"5"}`, { a: 'c', t: 'т' }],
    ['a create whose text is no string', `${M}nt:{"a":"c","t":5}`, { a: 'c', t: '' }],
    [
      'a create cut to the note limit',
      `${M}nt:{"a":"c","t":"${'я'.repeat(900)}"}`,
      { a: 'c', t: 'я'.repeat(LIMITS.note) },
    ],
    ['a delete without an id', `${M}nt:{"a":"d"}`, { a: 'd', id: '' }],
    ['another action', `${M}nt:{"a":"x","id":"n"}`, null],
    ['not JSON', `${M}nt:{a:c}`, null],
    ['JSON that is no object', `${M}nt:"c"`, null],
    ['no marker', 'nt:{"a":"d","id":"n"}', null],
    ['another kind', `${M}p:{"a":"d","id":"n"}`, null],
    ['an action under __proto__', `${M}nt:{"__proto__":{"a":"d","id":"n"}}`, null],
    ['not a string', 5, null],
  ])('%s', (_n, text, expected) => {
    expect(decodeNote(text)).toEqual(expected);
  });
});

describe('hostile input never throws', () => {
  const deep = '['.repeat(200_000) + ']'.repeat(200_000);
  const texts = [
    '',
    M,
    `${M}p:${deep}`,
    `${M}nt:${deep}`,
    `${M}p:%E0%A4%A`,
    `${M}m:\u0000${M}`,
    `${M}cd:-0`,
    `${M}r:1${M}\uD800`,
  ];
  const wires: unknown[] = [
    undefined,
    null,
    0,
    'x',
    [],
    { kind: 'poll', event: JSON.parse(`{"a":"c","q":"q","o":${'['.repeat(50)}${']'.repeat(50)}}`) },
    { kind: 'countdown', target_epoch_ms: -0 },
    { kind: { toString: () => 'moment' } },
  ];
  it('gives one of the kinds for every pairing of hostile text and payload', () => {
    const kinds = [
      'plain',
      'moment',
      'poll',
      'timed_reaction',
      'message_reaction',
      'pointer',
      'countdown',
      'note',
    ];
    for (const t of texts) {
      for (const w of wires) expect(kinds).toContain(parse(t, w).kind);
      expect(() => decodeNote(t)).not.toThrow();
    }
  });
});
