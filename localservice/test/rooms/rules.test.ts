// Pure room rules: video links, playlist order, a video's end, entering a room, and chat.
import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { describe, it } from 'node:test';
import {
  chatActs,
  chatRefusal,
  checkMessageText,
  checkWirePayload,
  MARKER,
  ONLY_AUTHOR_DELETES,
  ONLY_CREATOR_CLOSES,
  ONLY_HOST_COUNTDOWN,
  ONLY_HOST_POLLS,
} from '../../src/rooms/chat/rules.ts';
import {
  advanceDueAt,
  detectSourceType,
  linkFor,
  nextItem,
  parseWebLink,
  reorder,
  type PlaybackState,
} from '../../src/rooms/media/rules.ts';
import {
  checkDescription,
  codeFromBytes,
  entryRefusal,
  mayUseRoom,
  ROOM_BANNED,
  ROOM_LOCKED,
  voiceToken,
} from '../../src/rooms/room/rules.ts';

describe('video links', () => {
  it('tells the source by the host the link points at', () => {
    const cases: [string, string][] = [
      ['https://vk.com/video-22822305_456239018', 'vk_video'],
      ['https://m.vk.com/clip-1_2', 'vk_video'],
      ['https://vk.ru/video1_2', 'vk_video'],
      ['https://vkvideo.ru/video-1_2?list=x', 'vk_video'],
      ['https://rutube.ru/video/abc/', 'rutube_video'],
      ['https://www.youtube.com/watch?v=dQw4w9WgXcQ', 'youtube_video'],
      ['https://youtu.be/dQw4w9WgXcQ', 'youtube_video'],
      ['https://www.youtube-nocookie.com/embed/x', 'youtube_video'],
      ['https://dzen.ru/video/watch/1', 'yandex_video'],
      ['https://yandex.ru/video/preview/1', 'yandex_video'],
      ['https://ya.ru/video/1', 'yandex_video'],
      ['https://yandex.ru/search?text=video', 'unknown'],
      ['https://cdn.example.org/films/Movie.MP4?sig=1', 'direct_url'],
      ['http://127.0.0.1:8787/zeyo-media/hls-ts/index.m3u8', 'direct_url'],
      ['https://example.org/watch', 'unknown'],
      // Words in the path or a look-alike host do not make a link what it is not.
      ['https://example.org/vk.com/video1_2', 'unknown'],
      ['https://notvk.com/video1_2', 'unknown'],
      ['https://rutube.ru.example.org/x.mp4', 'direct_url'],
    ];
    for (const [link, type] of cases) assert.equal(detectSourceType(parseWebLink(link)!), type, link);
  });

  it('takes only whole http(s) links', () => {
    for (const bad of ['', '   ', 'vk.com/video1_2', 'javascript:alert(1)', 'ftp://host/a.mp4', 'https://']) {
      assert.equal(parseWebLink(bad), null, bad);
    }
    assert.equal(parseWebLink(`https://h/${'a'.repeat(2100)}`), null);
    assert.equal(parseWebLink('  https://h/a.mp4 ')?.href, 'https://h/a.mp4');
  });

  it("links the service's own clips on its origin and leaves others alone", () => {
    assert.equal(
      linkFor('/zeyo-media/clip.webm', 'http://127.0.0.1:9'),
      'http://127.0.0.1:9/zeyo-media/clip.webm',
    );
    assert.equal(linkFor('https://h/zeyo-media/x.mp4', 'http://127.0.0.1:9'), 'https://h/zeyo-media/x.mp4');
  });
});

describe('playlist order', () => {
  const items = (ids: string, current: string | null) =>
    [...ids].map((id) => ({ id, is_current: id === current }));

  it('moves an item but never above what plays now', () => {
    const cases: [string, string | null, string, number, string | null][] = [
      ['ABCD', 'B', 'D', 2, 'ABDC'],
      ['ABCD', 'B', 'D', 0, 'ABDC'],
      ['ABCD', 'B', 'C', 9, 'ABDC'],
      ['ABCD', null, 'D', 0, 'DABC'],
      ['ABCD', 'B', 'A', 3, 'BCDA'],
      ['ABCD', 'B', 'B', 3, null],
      ['ABCD', 'B', 'X', 0, null],
    ];
    for (const [list, current, moved, target, expected] of cases) {
      const r = reorder(items(list, current), moved, target);
      assert.equal(r.ok ? r.ids.join('') : null, expected, `${list} ${moved}→${target}`);
    }
  });

  it('plays the item after the current one, or the first when none is current', () => {
    assert.equal(nextItem(items('ABC', 'B'))?.id, 'C');
    assert.equal(nextItem(items('ABC', 'C')), null);
    assert.equal(nextItem(items('ABC', null))?.id, 'A');
    assert.equal(nextItem([]), null);
  });
});

describe('the end of a video', () => {
  const NOW = 1_000_000;
  const state = (over: Partial<PlaybackState>): PlaybackState => ({
    seq: 1,
    media_epoch: 1,
    is_playing: true,
    anchor_position_ms: 10_000,
    anchor_updated_at_ms: NOW,
    playback_rate: 1,
    ...over,
  });

  it('is due when the expected position reaches the reported length', () => {
    const cases: [string, PlaybackState, number | null, number | null][] = [
      ['playing', state({}), 60_000, NOW + 50_000],
      ['playing twice as fast', state({ playback_rate: 2 }), 60_000, NOW + 25_000],
      ['anchored past the end', state({ anchor_position_ms: 70_000 }), 60_000, NOW],
      ['no length known', state({}), null, null],
      ['paused before the end', state({ is_playing: false }), 60_000, null],
      ['paused at the end', state({ is_playing: false, anchor_position_ms: 60_000 }), 60_000, NOW + 5],
    ];
    for (const [name, s, duration, due] of cases) assert.equal(advanceDueAt(s, duration, NOW + 5), due, name);
  });
});

describe('entering and using a room', () => {
  it('shuts out the banned for good and newcomers of a locked room', () => {
    const cases: [boolean, { owner: boolean; member: boolean; banned: boolean }, string | null, boolean][] = [
      [false, { owner: false, member: false, banned: false }, null, false],
      [true, { owner: false, member: false, banned: false }, ROOM_LOCKED, false],
      [true, { owner: false, member: true, banned: false }, null, true],
      [true, { owner: true, member: false, banned: false }, null, true],
      [false, { owner: false, member: false, banned: true }, ROOM_BANNED, false],
      [false, { owner: false, member: true, banned: true }, ROOM_BANNED, false],
    ];
    for (const [locked, s, refusal, uses] of cases) {
      assert.equal(entryRefusal(locked, s), refusal, JSON.stringify([locked, s]));
      assert.equal(mayUseRoom(s), uses, JSON.stringify(s));
    }
  });

  it('keeps descriptions to 280 characters, counted as people count them', () => {
    assert.deepEqual(checkDescription('  '), { ok: true, value: null });
    assert.deepEqual(checkDescription(null), { ok: true, value: null });
    assert.deepEqual(checkDescription('😀'.repeat(280)), { ok: true, value: '😀'.repeat(280) });
    assert.deepEqual(checkDescription('a'.repeat(281)), { ok: false });
  });

  it('makes codes of unmistakable characters', () => {
    const code = codeFromBytes(Uint8Array.from([0, 8, 14, 31, 32, 255]));
    assert.equal(code, 'AJQ9A9');
    assert.doesNotMatch(codeFromBytes(Uint8Array.from({ length: 6 }, (_, i) => i * 37)), /[01IO]/);
  });

  it('signs voice grants for one room and one person', () => {
    const token = voiceToken(
      { identity: 'u1', name: 'Аня', room: 'ROOM1', nowS: 1000, session: 's1' },
      'key',
      'secret',
    );
    const [head, body, sig] = token.split('.');
    assert.equal(sig, createHmac('sha256', 'secret').update(`${head}.${body}`).digest('base64url'));
    const claims = JSON.parse(Buffer.from(body, 'base64url').toString());
    assert.equal(claims.sub, 'u1');
    assert.equal(claims.ses, 's1');
    assert.equal(claims.iss, 'key');
    assert.deepEqual(claims.video, { room: 'ROOM1', roomJoin: true, canPublish: true, canSubscribe: true });
    assert.ok(claims.exp > 1000);
  });
});

describe('chat', () => {
  const m = (s: string) => MARKER + s;

  it('finds the guarded acts in the text form and in the structured form alike', () => {
    const cases: [string, string, unknown, string[]][] = [
      ['plain text', 'привет', null, []],
      ['a poll in the text', m('p:{"a":"c","q":"?","o":["a","b"]}'), null, ['poll_create']],
      ['a poll only in the payload', 'просто текст', { kind: 'poll', event: { a: 'c' } }, ['poll_create']],
      ['a close', m('p:{"a":"x","id":"p1"}'), null, ['poll_close']],
      ['a vote', m('p:{"a":"v","id":"p1","i":0}'), { kind: 'poll', event: { a: 'v' } }, []],
      ['a countdown', m('cd:123'), null, ['countdown']],
      ['a countdown only in the payload', 'x', { kind: 'countdown', target_epoch_ms: 1 }, ['countdown']],
      ['a note', m('nt:{"a":"c","t":"сцена"}'), null, []],
      ['a note deleted', m('nt:{"a":"d","id":"n1"}'), null, ['note_delete']],
      ['broken JSON', m('p:{'), null, []],
      ['a marker in the middle', `a${m('cd:1')}`, null, []],
    ];
    for (const [name, text, wire, kinds] of cases) {
      assert.deepEqual(
        chatActs(text, wire).map((a) => a.kind),
        kinds,
        name,
      );
    }
  });

  it('leaves polls and countdowns to the host, closing to the creator, deleting notes to author or host', () => {
    const guest = { userId: 'g', owner: false };
    const hostOf = { userId: 'h', owner: true };
    const cases: [string, Parameters<typeof chatRefusal>, string | null][] = [
      ['host starts a poll', [{ kind: 'poll_create' }, hostOf, null], null],
      ['guest starts a poll', [{ kind: 'poll_create' }, guest, null], ONLY_HOST_POLLS],
      ['guest sets a countdown', [{ kind: 'countdown' }, guest, null], ONLY_HOST_COUNTDOWN],
      ['creator closes', [{ kind: 'poll_close', pollId: 'p' }, guest, 'g'], null],
      [
        'host closes a poll of another',
        [{ kind: 'poll_close', pollId: 'p' }, hostOf, 'g'],
        ONLY_CREATOR_CLOSES,
      ],
      ['author deletes a note', [{ kind: 'note_delete', noteId: 'n' }, guest, 'g'], null],
      ['host deletes a note', [{ kind: 'note_delete', noteId: 'n' }, hostOf, 'g'], null],
      ['another deletes a note', [{ kind: 'note_delete', noteId: 'n' }, guest, 'x'], ONLY_AUTHOR_DELETES],
      ['a note nobody wrote', [{ kind: 'note_delete', noteId: 'n' }, guest, null], null],
    ];
    for (const [name, args, refusal] of cases) assert.equal(chatRefusal(...args), refusal, name);
  });

  it('checks text and payloads before they reach anyone', () => {
    assert.equal(checkMessageText(' \n ').ok, false);
    assert.equal(checkMessageText('😀'.repeat(2000)).ok, true);
    assert.equal(checkMessageText('a'.repeat(2001)).ok, false);
    const payloads: [unknown, boolean][] = [
      [null, true],
      [{ kind: 'moment', seconds: 1, text: 'a' }, true],
      [{ kind: 'script' }, false],
      [{ seconds: 1 }, false],
      [{ kind: 'moment', text: 'a'.repeat(5000) }, false],
    ];
    for (const [wire, ok] of payloads)
      assert.equal(checkWirePayload(wire, Date.now()) === null, ok, JSON.stringify(wire));
  });
});
