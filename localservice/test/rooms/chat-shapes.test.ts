import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  checkStructuredText,
  checkWirePayload,
  MARKER as M,
  readWirePayload,
} from '../../src/rooms/chat/rules.ts';
import { api, call, hasCyrillic } from '../helpers.ts';
import { People, settle } from './support.ts';

// Structured room messages as clients write them: anything that claims a kind but does not hold
// its fields is refused before it reaches every client in the room.

const NOW = Date.parse('2026-06-01T12:00:00Z');
const DAY = 24 * 3600 * 1000;

describe('structured messages', () => {
  it('checks the text form kind by kind', () => {
    const cases: [string, string, boolean][] = [
      ['plain text', 'привет', true],
      ['a moment', `${M}m:12.5${M}вот${M}тут`, true],
      ['a moment without text', `${M}m:12.5`, false],
      ['a moment at -1 s', `${M}m:-1${M}x`, false],
      ['a poll', `${M}p:{"a":"c","q":"Что?","o":["А","Б"]}`, true],
      ['a poll of one option', `${M}p:{"a":"c","q":"Что?","o":["А"]}`, false],
      ['a poll of seven options', `${M}p:{"a":"c","q":"Что?","o":["1","2","3","4","5","6","7"]}`, false],
      ['an object as an option', `${M}p:{"a":"c","q":"Что?","o":["А",{"b":1}]}`, false],
      ['a blank question', `${M}p:{"a":"c","q":" ","o":["А","Б"]}`, false],
      ['a question of 141', `${M}p:{"a":"c","q":"${'я'.repeat(141)}","o":["А","Б"]}`, false],
      ['a vote', `${M}p:{"a":"v","id":"p1","i":5}`, true],
      ['a vote for 1.5', `${M}p:{"a":"v","id":"p1","i":1.5}`, false],
      ['a vote with a numeric id', `${M}p:{"a":"v","id":7,"i":0}`, false],
      ['a close', `${M}p:{"a":"x","id":"p1"}`, true],
      ['broken JSON', `${M}p:{`, false],
      ['a timed reaction', `${M}r:3.0${M}🔥`, true],
      ['a timed reaction without emoji', `${M}r:3.0${M}`, false],
      ['a message reaction', `${M}mr:abc${M}❤️`, true],
      ['a message reaction with a long emoji', `${M}mr:abc${M}${'🔥'.repeat(17)}`, false],
      ['a pointer', `${M}pt:0.2${M}1`, true],
      ['a pointer off the picture', `${M}pt:1.2${M}0`, false],
      ['a countdown within the week', `${M}cd:${NOW + 7 * DAY}`, true],
      ['a cancelled countdown', `${M}cd:0`, true],
      ['a countdown past the week', `${M}cd:${NOW + 7 * DAY + 1}`, false],
      ['a countdown no date holds', `${M}cd:99999999999999999999`, false],
      ['a countdown in words', `${M}cd:завтра`, false],
      ['a note', `${M}nt:{"a":"c","t":"сцена","s":61.5}`, true],
      ['a note of 501', `${M}nt:{"a":"c","t":"${'я'.repeat(501)}"}`, false],
      ['a note deleted', `${M}nt:{"a":"d","id":"n1"}`, true],
      ['a note deleted by a numeric id', `${M}nt:{"a":"d","id":5}`, false],
      ['an unknown prefix', `${M}zz:1`, true],
    ];
    for (const [name, text, ok] of cases) {
      const problem = checkStructuredText(text, NOW);
      assert.equal(problem === null, ok, `${name}: ${problem}`);
      if (problem) assert.ok(hasCyrillic(problem), name);
    }
  });

  it('checks the structured payload kind by kind', () => {
    const cases: [string, unknown, boolean][] = [
      ['a moment', { kind: 'moment', seconds: 0, text: '' }, true],
      ['a moment with text as a number', { kind: 'moment', seconds: 1, text: 5 }, false],
      ['a moment at NaN', { kind: 'moment', seconds: 'NaN', text: 'x' }, false],
      ['a poll', { kind: 'poll', event: { a: 'x', id: 'p1' } }, true],
      ['a poll without event', { kind: 'poll' }, false],
      ['a timed reaction', { kind: 'timed_reaction', seconds: 3, emoji: '🔥' }, true],
      ['a timed reaction at -3 s', { kind: 'timed_reaction', seconds: -3, emoji: '🔥' }, false],
      ['a countdown', { kind: 'countdown', target_epoch_ms: NOW + 1000 }, true],
      ['a countdown a year on', { kind: 'countdown', target_epoch_ms: NOW + 365 * DAY }, false],
      ['a countdown of 1e300', { kind: 'countdown', target_epoch_ms: 1e300 }, false],
      ['a countdown of a fraction', { kind: 'countdown', target_epoch_ms: NOW + 0.5 }, false],
      ['a message reaction', { kind: 'message_reaction', message_id: 'm1', emoji: '👍' }, true],
      ['a message reaction without id', { kind: 'message_reaction', emoji: '👍' }, false],
      ['a pointer', { kind: 'pointer', x: 0, y: 1 }, true],
      ['a pointer as strings', { kind: 'pointer', x: '0', y: '1' }, false],
    ];
    for (const [name, wire, ok] of cases) assert.equal(checkWirePayload(wire, NOW) === null, ok, name);
  });

  /** A value nested `levels` deep inside a poll's event. */
  const nested = (levels: number) => {
    let v: unknown = 'дно';
    for (let i = 0; i < levels; i++) v = { v };
    return { kind: 'poll', event: { a: 'x', id: 'p1', extra: v } };
  };

  it('measures payloads without recursion: too deep or too big is refused, however deep', () => {
    const cases: [string, unknown, string | null][] = [
      ['two levels under the event', nested(2), null],
      ['three levels under the event', nested(3), 'Вложение сообщения устроено слишком глубоко.'],
      ['a hundred thousand levels', nested(100_000), 'Вложение сообщения устроено слишком глубоко.'],
      [
        '4 KiB of text',
        { kind: 'moment', seconds: 1, text: 'я'.repeat(2100) },
        'Вложение сообщения слишком большое.',
      ],
      [
        'many small keys',
        {
          kind: 'pointer',
          x: 0,
          y: 0,
          ...Object.fromEntries(Array.from({ length: 600 }, (_, i) => [`k${i}`, 1])),
        },
        'Вложение сообщения слишком большое.',
      ],
    ];
    for (const [name, wire, reason] of cases) assert.equal(checkWirePayload(wire, NOW), reason, name);
  });

  it('keeps only the fields each kind defines', () => {
    const extra = { html: '<b>x</b>', user_id: 'demo-anya' };
    const cases: [unknown, unknown][] = [
      [
        { kind: 'moment', seconds: 2, text: 'вот', ...extra },
        { kind: 'moment', seconds: 2, text: 'вот' },
      ],
      [
        { kind: 'poll', event: { a: 'c', q: 'Что?', o: ['А', 'Б'], creator: 'demo-anya' }, ...extra },
        { kind: 'poll', event: { a: 'c', q: 'Что?', o: ['А', 'Б'] } },
      ],
      [
        { kind: 'poll', event: { a: 'v', id: 'p1', i: 0, q: 'x' } },
        { kind: 'poll', event: { a: 'v', id: 'p1', i: 0 } },
      ],
      [
        { kind: 'poll', event: { a: 'x', id: 'p1', o: [] } },
        { kind: 'poll', event: { a: 'x', id: 'p1' } },
      ],
      [
        { kind: 'timed_reaction', seconds: 3, emoji: '🔥', ...extra },
        { kind: 'timed_reaction', seconds: 3, emoji: '🔥' },
      ],
      [
        { kind: 'countdown', target_epoch_ms: NOW, ...extra },
        { kind: 'countdown', target_epoch_ms: NOW },
      ],
      [
        { kind: 'message_reaction', message_id: 'm1', emoji: '👍', ...extra },
        { kind: 'message_reaction', message_id: 'm1', emoji: '👍' },
      ],
      [
        { kind: 'pointer', x: 0.5, y: 1, ...extra },
        { kind: 'pointer', x: 0.5, y: 1 },
      ],
    ];
    for (const [wire, kept] of cases) assert.deepEqual(readWirePayload(wire, NOW), { ok: true, wire: kept });
  });

  describe('through the API', () => {
    const people = new People();
    before(() => people.start());
    after(() => people.stop());

    it('refuses malformed kinds with a Russian reason and keeps nothing of them', async () => {
      const room = await people.room('SHAPES', { participant_ids: ['demo-mark'] });
      const path = `rooms/${room}/messages`;
      const bad = [
        { text: `${M}cd:99999999999999999999` },
        { text: `${M}p:{"a":"c","q":"Что?","o":["А",{"b":1}]}` },
        { text: `${M}nt:{"a":"d","id":5}` },
        { text: 'x', wire_payload: { kind: 'countdown', target_epoch_ms: Date.now() + 30 * DAY } },
        { text: 'x', wire_payload: { kind: 'poll', event: { a: 'c', q: 'Что?', o: ['А', ['Б']] } } },
      ];
      for (const body of bad) {
        const res = await people.call('demo-anya', 'POST', path, body);
        assert.equal(res.status, 400, JSON.stringify(body));
        assert.ok(hasCyrillic(res.json?.detail), res.text);
      }
      const soon = Date.now() + 60_000;
      const ok = await people.call('demo-anya', 'POST', path, {
        text: `${M}cd:${soon}`,
        wire_payload: { kind: 'countdown', target_epoch_ms: soon },
      });
      assert.equal(ok.status, 200, ok.text);
      // A guest's well-formed countdown is still the host's to set.
      const guest = await people.call('demo-mark', 'POST', path, { text: `${M}cd:0` });
      assert.equal(guest.status, 403);
      const list = await people.call('demo-anya', 'GET', path);
      assert.deepEqual(
        list.json.map((m: { text: string }) => m.text),
        [`${M}cd:${soon}`],
      );
    });

    it("judges a guest's poll or session in the text form alike, whatever harmless payload rides along", async () => {
      const room = await people.room('RIDERS', { participant_ids: ['demo-mark'] });
      const soon = Date.now() + 60_000;
      const guarded: [string, string, string][] = [
        ['a poll', `${M}p:{"a":"c","q":"Что?","o":["А","Б"]}`, 'Голосование может запустить только ведущий.'],
        ['a session', `${M}cd:${soon}`, 'Сеанс назначает только ведущий.'],
        ['a cancelled session', `${M}cd:0`, 'Сеанс назначает только ведущий.'],
      ];
      const riders: unknown[] = [
        undefined,
        null,
        { kind: 'moment', seconds: 1, text: 'x' },
        { kind: 'pointer', x: 0.5, y: 0.5 },
        { kind: 'timed_reaction', seconds: 1, emoji: '🔥' },
        { kind: 'message_reaction', message_id: 'm1', emoji: '👍' },
        { kind: 'poll', event: { a: 'v', id: 'p1', i: 0 } },
      ];
      for (const [what, text, reason] of guarded) {
        for (const wire_payload of riders) {
          const res = await people.call('demo-mark', 'POST', `rooms/${room}/messages`, {
            text,
            wire_payload,
          });
          assert.deepEqual(
            [res.status, res.json?.detail],
            [403, reason],
            `${what} with ${JSON.stringify(wire_payload)}`,
          );
        }
      }
      assert.deepEqual((await people.call('demo-mark', 'GET', `rooms/${room}/messages`)).json, []);
    });

    it('refuses a payload nested thousands deep with a Russian reason, and relays only defined fields', async () => {
      const room = await people.room('DEEP', { participant_ids: ['demo-mark'] });
      const path = `rooms/${room}/messages`;
      // Written as text: building it as an object and serialising it would overflow here too.
      const deep = `{"text":"x","wire_payload":{"kind":"moment","seconds":1,"text":"x","v":${'['.repeat(5000)}${']'.repeat(5000)}}}`;
      const refused = await call('POST', api(people.svc, path), {
        token: people.tokens['demo-mark'],
        raw: deep,
        headers: { 'content-type': 'application/json' },
      });
      assert.equal(refused.status, 400, refused.text);
      assert.equal(refused.json.detail, 'Вложение сообщения устроено слишком глубоко.');

      const anya = people.socket(room, 'demo-anya');
      await anya.hello();
      const sent = await people.call('demo-mark', 'POST', path, {
        text: `${M}m:1.0${M}тут`,
        wire_payload: { kind: 'moment', seconds: 1, text: 'тут', html: '<img src=x>', user_id: 'demo-anya' },
      });
      assert.equal(sent.status, 200, sent.text);
      const kept = { kind: 'moment', seconds: 1, text: 'тут' };
      assert.deepEqual(sent.json[0].wire_payload, kept);
      assert.deepEqual((await anya.next('ROOM_MESSAGE_CREATED')).payload.message.wire_payload, kept);
      const list = await people.call('demo-mark', 'GET', path);
      assert.deepEqual(
        list.json.map((m: { wire_payload: unknown }) => m.wire_payload),
        [kept],
      );
      await settle(anya);
      anya.close();
    });
  });
});
