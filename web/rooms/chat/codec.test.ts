import { describe, expect, it } from 'vitest';
import { encoded, MARK as M } from './codec';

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
