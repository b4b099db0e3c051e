import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { control } from '../helpers.ts';
import { Client, People, type Person } from './support.ts';
import { walk as walkRows, type Check, type Row, type Scene } from './walk.ts';

// Every room call, walked as tables: who calls what with which body, and what comes back.

const people = new People();
before(() => people.start());
after(() => people.stop());

const M = '\u2063';
const ids = (list: { id?: string; user_id?: string }[]) => list.map((x) => x.user_id ?? x.id);

const walk = (rows: Row[], scene: Scene) => walkRows(people, rows, scene);

describe('rooms: making, finding, reading', () => {
  it('creates a room from a link with the caller as host', async () => {
    const scene: Scene = {};
    const bad = (body: object): Row => ['demo-anya', 'POST', 'rooms', body, 400];
    await walk(
      [
        [
          'demo-anya',
          'POST',
          'rooms',
          {
            room_name: '  Вечер  кино ',
            description: '  Смотрим вместе ',
            playback_source: 'direct',
            video_url: 'https://vk.com/video-1_2',
            video_title: 'Клип',
            video_thumbnail_url: 'https://img.example.org/c.jpg',
            is_public: true,
          },
          201,
          (j, s) => {
            assert.match(j.room_code, /^[A-HJ-NP-Z2-9]{6}$/);
            assert.deepEqual(
              [j.room_name, j.description, j.owner_id, j.is_locked, j.is_public, j.playback_source],
              ['Вечер кино', 'Смотрим вместе', 'demo-anya', false, true, 'vk'],
            );
            assert.equal(j.room_id, j.room_code);
            assert.equal(j.video_url, 'https://vk.com/video-1_2');
            assert.deepEqual(
              [j.current_media.source_type, j.current_media.title, j.current_media.thumbnail_url],
              ['vk_video', 'Клип', 'https://img.example.org/c.jpg'],
            );
            s.open = j.room_code;
          },
        ],
        [
          'demo-anya',
          'POST',
          'rooms',
          { room_name: 'Для своих', is_public: false },
          201,
          (j, s) => (s.hidden = j.room_code),
        ],
        bad({ room_name: '   ' }),
        bad({ room_name: 'x'.repeat(101) }),
        bad({ room_name: 'x', description: 'я'.repeat(281) }),
        bad({ room_name: 'x', video_url: 'vk.com/video1_2' }),
        bad({ room_name: 'x', video_url: 'https://h/a.mp4', video_thumbnail_url: 'javascript:alert(1)' }),
        bad({ room_name: 'x', playback_source: 'torrent' }),
        bad({ room_name: 'x', owner_id: 'demo-mark' }),
        ['demo-mark', 'GET', 'rooms/{open}', undefined, 200, (j) => assert.equal(j.owner_id, 'demo-anya')],
        // The creator is its host, not yet one of its participants: joining comes next.
        ['demo-anya', 'GET', 'rooms/{open}/participants', undefined, 200, (j) => assert.deepEqual(j, [])],
        ['demo-mark', 'GET', 'rooms/{open}/participants', undefined, 403],
        ['demo-mark', 'GET', 'rooms/NOSUCH', undefined, 404],
        ['demo-mark', 'GET', 'rooms/x!', undefined, 400],
      ],
      scene,
    );
  });

  it('says what a link is by where it points, whatever the client guessed', async () => {
    const cases: [string, string, string][] = [
      ['https://vkvideo.ru/video-1_2', 'vk_video', 'vk'],
      ['https://rutube.ru/video/abc/', 'rutube_video', 'rutube'],
      ['https://youtu.be/dQw4w9WgXcQ', 'youtube_video', 'direct'],
      ['https://dzen.ru/video/watch/1', 'yandex_video', 'direct'],
      ['https://cdn.example.org/a.m3u8', 'direct_url', 'direct'],
      ['https://example.org/vk.com/page', 'unknown', 'direct'],
    ];
    for (const [link, type, source] of cases) {
      const res = await people.call('demo-mark', 'POST', 'rooms', {
        room_name: 'Проба',
        playback_source: 'vk',
        video_url: link,
      });
      assert.equal(res.status, 201, res.text);
      assert.deepEqual([res.json.current_media.source_type, res.json.playback_source], [type, source], link);
    }
  });

  it('lists open rooms with head counts, by search, activity and whether one may enter', async () => {
    const scene: Scene = {};
    const codes = (list: { room_code: string }[]) => list.map((r) => r.room_code);
    const listed =
      (present: string[], absent: string[] = []): Check =>
      (j, s) => {
        for (const k of present) assert.ok(codes(j).includes(s[k]), `${k} listed`);
        for (const k of absent) assert.ok(!codes(j).includes(s[k]), `${k} not listed`);
      };
    const make = (name: string, key: string, extra: object = {}): Row => [
      'demo-liza',
      'POST',
      'rooms',
      { room_name: name, description: 'о погоде', ...extra },
      201,
      (j, s) => (s[key] = j.room_code),
    ];
    await walk(
      [
        make('Ёлки ночью', 'quiet'),
        make('Шумная', 'busy'),
        make('Тайная', 'secret', { is_public: false }),
        ['demo-mark', 'POST', 'rooms/{busy}/participants', { display_name: 'Марк' }, 200],
        ['demo-timur', 'POST', 'rooms/{busy}/participants', { display_name: 'Тимур' }, 200],
        ['demo-liza', 'POST', 'rooms/{busy}/participants', { display_name: 'Лиза' }, 200],
        [
          'demo-anya',
          'GET',
          'rooms/public?q=&joinable_only=false&active_only=false&limit=40&offset=0',
          undefined,
          200,
          (j, s) => {
            listed(['quiet', 'busy'], ['secret'])(j, s);
            const busy = j.find((r: { room_code: string }) => r.room_code === s.busy);
            assert.equal(busy.participants_count, 3);
            // Fullest first.
            assert.equal(j[0].room_code, s.busy);
          },
        ],
        [
          'demo-anya',
          'GET',
          `rooms/public?q=${encodeURIComponent('ЁЛКИ')}`,
          undefined,
          200,
          listed(['quiet'], ['busy']),
        ],
        ['demo-anya', 'GET', 'rooms/public?q={quiet}', undefined, 200, listed(['quiet'], ['busy'])],
        [
          'demo-anya',
          'GET',
          `rooms/public?q=${encodeURIComponent('ПОГОД')}`,
          undefined,
          200,
          listed(['quiet', 'busy']),
        ],
        ['demo-anya', 'GET', 'rooms/public?q=%25', undefined, 200, (j) => assert.deepEqual(j, [])],
        ['demo-anya', 'GET', 'rooms/public?active_only=true', undefined, 200, listed(['busy'], ['quiet'])],
        ['demo-anya', 'GET', 'rooms/public?limit=1', undefined, 200, (j) => assert.equal(j.length, 1)],
        ['demo-anya', 'GET', 'rooms/public?limit=1&offset=1', undefined, 200, listed([], ['busy'])],
        ['demo-liza', 'PATCH', 'rooms/{quiet}/close', { is_closed: true }, 200],
        ['demo-anya', 'GET', 'rooms/public?joinable_only=true', undefined, 200, listed(['busy'], ['quiet'])],
        ['demo-anya', 'GET', 'rooms/public?joinable_only=false', undefined, 200, listed(['busy', 'quiet'])],
        ['demo-liza', 'GET', 'rooms/public?joinable_only=true', undefined, 200, listed(['quiet'])],
        ['demo-anya', 'GET', 'rooms/public?limit=0', undefined, 400],
        ['demo-anya', 'GET', 'rooms/public?limit=1000', undefined, 400],
      ],
      scene,
    );
  });
});

describe("the host's controls", () => {
  it('lets only the host lock, describe, grant, hand over, remove, ban and delete', async () => {
    const scene: Scene = { room: await people.room('HOSTED', { participant_ids: ['demo-anya'] }) };
    const notHost = (method: string, path: string, body?: unknown): Row => [
      'demo-mark',
      method,
      path,
      body,
      403,
    ];
    await walk(
      [
        ['demo-mark', 'POST', 'rooms/{room}/participants', { display_name: 'Марк' }, 200],
        ['demo-liza', 'POST', 'rooms/{room}/participants', { display_name: 'Лиза' }, 200],
        notHost('PATCH', 'rooms/{room}/close', { is_closed: true }),
        [
          'demo-anya',
          'PATCH',
          'rooms/{room}/close',
          { is_closed: true },
          200,
          (j) => assert.equal(j.is_locked, true),
        ],
        ['demo-timur', 'GET', 'rooms/{room}', undefined, 403],
        ['demo-timur', 'POST', 'rooms/{room}/participants', { display_name: 'Тимур' }, 403],
        ['demo-mark', 'GET', 'rooms/{room}', undefined, 200],
        [
          'demo-anya',
          'PATCH',
          'rooms/{room}/close',
          { is_closed: false },
          200,
          (j) => assert.equal(j.is_locked, false),
        ],

        notHost('PATCH', 'rooms/{room}/description', { description: 'Моё' }),
        ['demo-anya', 'PATCH', 'rooms/{room}/description', { description: '😀'.repeat(281) }, 400],
        [
          'demo-anya',
          'PATCH',
          'rooms/{room}/description',
          { description: ' Кино ' },
          200,
          (j) => assert.equal(j.description, 'Кино'),
        ],
        [
          'demo-anya',
          'PATCH',
          'rooms/{room}/description',
          { description: '  ' },
          200,
          (j) => assert.equal(j.description, null),
        ],

        ['demo-liza', 'PATCH', 'rooms/{room}/participants/demo-mark/permissions', { can_seek: false }, 403],
        ['demo-anya', 'PATCH', 'rooms/{room}/participants/demo-timur/permissions', { can_seek: false }, 404],
        [
          'demo-anya',
          'PATCH',
          'rooms/{room}/participants/demo-mark/permissions',
          { can_change_video: true, can_pause: false },
          200,
          (j) => {
            const mark = j.find((p: { user_id: string }) => p.user_id === 'demo-mark');
            assert.deepEqual([mark.can_seek, mark.can_pause, mark.can_change_video], [true, false, true]);
          },
        ],

        notHost('PATCH', 'rooms/{room}/owner', { new_owner_user_id: 'demo-mark' }),
        ['demo-anya', 'PATCH', 'rooms/{room}/owner', { new_owner_user_id: 'demo-anya' }, 403],
        ['demo-anya', 'PATCH', 'rooms/{room}/owner', { new_owner_user_id: 'demo-timur' }, 404],
        [
          'demo-anya',
          'PATCH',
          'rooms/{room}/owner',
          { new_owner_user_id: 'demo-mark' },
          200,
          (j) => assert.equal(j.owner_id, 'demo-mark'),
        ],
        ['demo-anya', 'PATCH', 'rooms/{room}/close', { is_closed: true }, 403],
        ['demo-mark', 'PATCH', 'rooms/{room}/owner', { new_owner_user_id: 'demo-anya' }, 200],

        ['demo-liza', 'DELETE', 'rooms/{room}/participants/demo-mark', undefined, 403],
        ['demo-anya', 'DELETE', 'rooms/{room}/participants/demo-liza', undefined, 204],
        ['demo-anya', 'DELETE', 'rooms/{room}/participants/demo-liza', undefined, 404],
        ['demo-liza', 'DELETE', 'rooms/{room}/participants/demo-liza', undefined, 204],
        // Removed is not banned: back by the code.
        ['demo-liza', 'POST', 'rooms/{room}/participants', { display_name: 'Лиза' }, 200],

        notHost('POST', 'rooms/{room}/blocked-users', { user_id: 'demo-liza' }),
        ['demo-anya', 'POST', 'rooms/{room}/blocked-users', { user_id: 'demo-anya' }, 403],
        ['demo-anya', 'POST', 'rooms/{room}/blocked-users', { user_id: 'nobody' }, 404],
        [
          'demo-anya',
          'POST',
          'rooms/{room}/blocked-users',
          { user_id: 'demo-liza' },
          200,
          (j) => assert.ok(!ids(j).includes('demo-liza')),
        ],
        ['demo-liza', 'POST', 'rooms/{room}/participants', { display_name: 'Лиза' }, 403],
        ['demo-liza', 'GET', 'rooms/{room}', undefined, 403],
        ['demo-liza', 'GET', 'rooms/{room}/messages', undefined, 403],
        ['demo-liza', 'GET', 'rooms/{room}/voice-token', undefined, 403],
        // Banning ahead of time keeps someone out who was never in.
        ['demo-anya', 'POST', 'rooms/{room}/blocked-users', { user_id: 'demo-timur' }, 200],
        ['demo-timur', 'POST', 'rooms/{room}/participants', { display_name: 'Тимур' }, 403],
      ],
      scene,
    );
    // The banned one's room socket is refused too.
    const banned = new Client(people.svc, scene.room, people.tokens['demo-liza']);
    assert.equal(await banned.closedWithin(), 4403);
    await walk(
      [
        notHost('DELETE', 'rooms/{room}'),
        ['demo-anya', 'DELETE', 'rooms/{room}', undefined, 204],
        ['demo-anya', 'GET', 'rooms/{room}', undefined, 404],
        ['demo-anya', 'DELETE', 'rooms/{room}', undefined, 404],
      ],
      scene,
    );
  });

  it('hands out voice tokens to those inside, and mutes for the host', async () => {
    const scene: Scene = {
      room: await people.room('VOICE', { participant_ids: ['demo-anya', 'demo-mark'] }),
    };
    await walk(
      [
        [
          'demo-mark',
          'GET',
          'rooms/{room}/voice-token',
          undefined,
          200,
          (j) => {
            assert.match(j.url, /^ws:\/\/127\.0\.0\.1:\d+\//);
            const claims = JSON.parse(Buffer.from(j.token.split('.')[1], 'base64url').toString());
            assert.deepEqual([claims.sub, claims.video.room], ['demo-mark', 'VOICE']);
          },
        ],
        ['demo-timur', 'GET', 'rooms/{room}/voice-token', undefined, 403],
        ['demo-mark', 'POST', 'rooms/{room}/participants/demo-anya/voice-mute', undefined, 403],
        ['demo-anya', 'POST', 'rooms/{room}/participants/demo-timur/voice-mute', undefined, 404],
        [
          'demo-anya',
          'POST',
          'rooms/{room}/participants/demo-mark/voice-mute',
          undefined,
          200,
          (j) => assert.deepEqual(j, { muted: true }),
        ],
        [
          'demo-anya',
          'POST',
          'rooms/{room}/participants/demo-mark/voice-mute',
          undefined,
          200,
          (j) => assert.deepEqual(j, { muted: false }),
        ],
        // Back in voice with a new token, the microphone is theirs again.
        ['demo-mark', 'GET', 'rooms/{room}/voice-token', undefined, 200],
        [
          'demo-anya',
          'POST',
          'rooms/{room}/participants/demo-mark/voice-mute',
          undefined,
          200,
          (j) => assert.deepEqual(j, { muted: true }),
        ],
      ],
      scene,
    );
  });
});

describe('room chat, blocks and reports', () => {
  it('posts messages with replies and payloads, and keeps polls, sessions and notes to who may', async () => {
    const scene: Scene = {
      room: await people.room('CHAT', { participant_ids: ['demo-anya', 'demo-mark', 'demo-liza'] }),
      other: await people.room('CHAT2', { participant_ids: ['demo-mark'] }),
    };
    const post = (who: Person, body: object, status: number, check?: Check): Row => [
      who,
      'POST',
      'rooms/{room}/messages',
      { type: 'user', ...body },
      status,
      check,
    ];
    // A shared start is at most a week away.
    const soon = Date.now() + 3_600_000;
    const keep =
      (key: string): Check =>
      (j, s) => {
        assert.equal(j.length, 1);
        s[key] = j[0].id;
      };
    await walk(
      [
        ['demo-timur', 'GET', 'rooms/{room}/messages', undefined, 403],
        post('demo-timur', { text: 'Можно?' }, 403),
        post('demo-mark', { text: 'Привет' }, 200, (j, s) => {
          assert.deepEqual(
            [j[0].text, j[0].user_id, j[0].display_name, j[0].type, j[0].reply_to_id, j[0].wire_payload],
            ['Привет', 'demo-mark', 'Марк', 'user', null, null],
          );
          assert.match(j[0].avatar_url, /\/zeyo-media\/avatars\//);
          s.hello = j[0].id;
        }),
        post('demo-mark', { text: ' \n ' }, 400),
        post('demo-mark', { text: 'я'.repeat(2001) }, 400),
        post('demo-mark', { text: '😀'.repeat(2000) }, 200),
        post('demo-mark', { text: 'Я сервис', type: 'system' }, 400),
        post('demo-liza', { text: 'И тебе', reply_to_id: '{hello}' }, 200, (j) =>
          assert.equal(j[0].reply_to_id, scene.hello),
        ),
        post('demo-liza', { text: '?', reply_to_id: 'no-such-message' }, 400),
        [
          'demo-mark',
          'POST',
          'rooms/{other}/messages',
          { text: 'там' },
          200,
          (j, s) => (s.elsewhere = j[0].id),
        ],
        post('demo-liza', { text: '?', reply_to_id: '{elsewhere}' }, 400),
        post(
          'demo-liza',
          { text: `${M}m:12.5${M}вот тут`, wire_payload: { kind: 'moment', seconds: 12.5, text: 'вот тут' } },
          200,
          (j) => assert.deepEqual(j[0].wire_payload, { kind: 'moment', seconds: 12.5, text: 'вот тут' }),
        ),
        post('demo-liza', { text: 'x', wire_payload: { kind: 'script', src: 'x' } }, 400),
        post('demo-liza', { text: 'x', wire_payload: [1] }, 400),

        post('demo-mark', { text: `${M}p:{"a":"c","q":"Что дальше?","o":["А","Б"]}` }, 403),
        post(
          'demo-mark',
          { text: 'обычный текст', wire_payload: { kind: 'poll', event: { a: 'c', q: '?', o: ['А', 'Б'] } } },
          403,
        ),
        post('demo-anya', { text: `${M}p:{"a":"c","q":"Что дальше?","o":["А","Б"]}` }, 200, keep('poll')),
        post('demo-mark', { text: `${M}p:{"a":"v","id":"{poll}","i":1}` }, 200),
        post('demo-mark', { text: `${M}p:{"a":"x","id":"{poll}"}` }, 403),
        post('demo-anya', { text: `${M}p:{"a":"x","id":"{poll}"}` }, 200),
        post(
          'demo-mark',
          {
            text: `${M}cd:${soon}`,
            wire_payload: { kind: 'countdown', target_epoch_ms: soon },
          },
          403,
        ),
        post(
          'demo-anya',
          {
            text: `${M}cd:${soon}`,
            wire_payload: { kind: 'countdown', target_epoch_ms: soon },
          },
          200,
        ),
        post('demo-mark', { text: `${M}nt:{"a":"c","t":"лучшая сцена","s":61.5}` }, 200, keep('note')),
        post('demo-liza', { text: `${M}nt:{"a":"d","id":"{note}"}` }, 403),
        post('demo-anya', { text: `${M}nt:{"a":"d","id":"{note}"}` }, 200),

        [
          'demo-liza',
          'GET',
          'rooms/{room}/messages',
          undefined,
          200,
          (j, s) => {
            assert.equal(j[0].id, s.hello);
            assert.ok(
              j.every(
                (m: { created_at: string }, i: number) => i === 0 || j[i - 1].created_at <= m.created_at,
              ),
            );
            assert.equal(j.filter((m: { id: string }) => m.id === s.elsewhere).length, 0);
          },
        ],

        ['demo-mark', 'POST', 'rooms/{room}/messages/{hello}/report', { reason: null }, 403],
        ['demo-anya', 'POST', 'rooms/{room}/messages/{hello}/report', { reason: null }, 204],
        ['demo-anya', 'POST', 'rooms/{room}/messages/{elsewhere}/report', { reason: null }, 404],
        ['demo-timur', 'POST', 'rooms/{room}/messages/{hello}/report', { reason: null }, 403],
      ],
      scene,
    );
  });

  it('blocks people and files reports', async () => {
    const scene: Scene = { room: await people.room('REPORT', { participant_ids: ['demo-mark'] }) };
    await walk(
      [
        ['demo-anya', 'GET', 'users/me/blocks', undefined, 200, (j) => assert.deepEqual(j, [])],
        ['demo-anya', 'POST', 'users/demo-mark/block', undefined, 204],
        ['demo-anya', 'POST', 'users/demo-mark/block', undefined, 204],
        ['demo-anya', 'POST', 'users/demo-anya/block', undefined, 403],
        ['demo-anya', 'POST', 'users/nobody/block', undefined, 404],
        [
          'demo-anya',
          'GET',
          'users/me/blocks',
          undefined,
          200,
          (j) => {
            assert.equal(j.length, 1);
            assert.deepEqual(
              [j[0].user.id, j[0].user.name, j[0].user.username],
              ['demo-mark', 'Марк', 'mark'],
            );
            assert.match(j[0].user.avatar_url, /\/zeyo-media\/avatars\//);
          },
        ],
        ['demo-mark', 'GET', 'users/me/blocks', undefined, 200, (j) => assert.deepEqual(j, [])],
        ['demo-anya', 'DELETE', 'users/demo-mark/block', undefined, 204],
        ['demo-anya', 'GET', 'users/me/blocks', undefined, 200, (j) => assert.deepEqual(j, [])],

        [
          'demo-mark',
          'POST',
          'reports',
          { target_type: 'room', target_id: 'report', reason: 'Оскорбления или спам' },
          204,
        ],
        ['demo-anya', 'POST', 'reports', { target_type: 'room', target_id: 'REPORT', reason: null }, 403],
        ['demo-mark', 'POST', 'reports', { target_type: 'room', target_id: 'NOSUCH', reason: null }, 404],
        ['demo-mark', 'POST', 'reports', { target_type: 'profile', target_id: 'demo-anya' }, 204],
        ['demo-mark', 'POST', 'reports', { target_type: 'profile', target_id: 'demo-mark' }, 403],
        ['demo-mark', 'POST', 'reports', { target_type: 'post', target_id: 'p-1', reason: 'спам' }, 204],
        ['demo-mark', 'POST', 'reports', { target_type: 'virus', target_id: 'x' }, 400],
        ['demo-mark', 'POST', 'reports', { target_type: 'post', target_id: '', reason: null }, 400],
      ],
      scene,
    );
    const kept = people.svc.ctx.db
      .prepare(
        "SELECT target_type, target_id, reason FROM reports WHERE reporter_id = 'demo-mark' ORDER BY id",
      )
      .all();
    assert.deepEqual(kept, [
      { target_type: 'room', target_id: 'REPORT', reason: 'Оскорбления или спам' },
      { target_type: 'profile', target_id: 'demo-anya', reason: null },
      { target_type: 'post', target_id: 'p-1', reason: 'спам' },
    ]);
  });
});

describe('playlist, playback and the film', () => {
  it('lets the host and those given the right change the playlist, and anyone inside report lengths', async () => {
    const scene: Scene = {
      room: await people.room('LIST', {
        participant_ids: ['demo-anya', 'demo-mark'],
        video: { title: 'Первое', source_value: 'https://cdn.example.org/one.mp4' },
      }),
    };
    const add = (who: Person, body: object, status: number, check?: Check): Row => [
      who,
      'POST',
      'rooms/{room}/queue',
      { title: 'Видео', source_type: 'direct_url', thumbnail_url: null, ...body },
      status,
      check,
    ];
    const titles = (j: { media: { title: string } }[]) => j.map((i) => i.media.title);
    await walk(
      [
        [
          'demo-mark',
          'GET',
          'rooms/{room}/queue',
          undefined,
          200,
          (j, s) => {
            assert.deepEqual(
              j.map((i: { position: number; is_current: boolean }) => [i.position, i.is_current]),
              [[0, true]],
            );
            s.first = j[0].id;
          },
        ],
        ['demo-timur', 'GET', 'rooms/{room}/queue', undefined, 403],
        add('demo-mark', { source_value: 'https://youtu.be/abc' }, 403),
        [
          'demo-anya',
          'PATCH',
          'rooms/{room}/participants/demo-mark/permissions',
          { can_change_video: true },
          200,
        ],
        add('demo-mark', { title: 'Второе', source_value: 'https://youtu.be/abc' }, 200, (j, s) => {
          assert.deepEqual(titles(j), ['Первое', 'Второе']);
          assert.equal(j[1].media.source_type, 'youtube_video');
          s.second = j[1].id;
        }),
        add(
          'demo-anya',
          { title: 'Третье', source_value: 'https://cdn.example.org/3.webm' },
          200,
          (j, s) => (s.third = j[2].id),
        ),
        add('demo-mark', { source_value: 'ftp://h/a.mp4' }, 400),
        add('demo-mark', { source_value: 'https://h/a.mp4', thumbnail_url: 'javascript:x' }, 400),
        add('demo-mark', { source_value: 'https://h/a.mp4', source_type: 'bogus' }, 400),

        [
          'demo-mark',
          'POST',
          'rooms/{room}/queue/reorder',
          { item_id: '{third}', target_position: 0 },
          200,
          (j) => assert.deepEqual(titles(j), ['Первое', 'Третье', 'Второе']),
        ],
        ['demo-mark', 'POST', 'rooms/{room}/queue/reorder', { item_id: '{first}', target_position: 2 }, 409],
        ['demo-mark', 'POST', 'rooms/{room}/queue/reorder', { item_id: 'nope', target_position: 0 }, 404],
        [
          'demo-mark',
          'DELETE',
          'rooms/{room}/queue/{second}',
          undefined,
          200,
          (j) => assert.deepEqual(titles(j), ['Первое', 'Третье']),
        ],
        ['demo-mark', 'DELETE', 'rooms/{room}/queue/{second}', undefined, 404],

        ['demo-mark', 'POST', 'rooms/{room}/media/{first}/duration', { duration_seconds: 0.5 }, 400],
        ['demo-mark', 'POST', 'rooms/{room}/media/{first}/duration', { duration_seconds: 86401 }, 400],
        ['demo-mark', 'POST', 'rooms/{room}/media/nope/duration', { duration_seconds: 60 }, 404],
        ['demo-timur', 'POST', 'rooms/{room}/media/{first}/duration', { duration_seconds: 60 }, 403],
        ['demo-mark', 'POST', 'rooms/{room}/media/{first}/duration', { duration_seconds: 600.4 }, 204],
        // A shorter report later does not cut the video short.
        [
          'demo-anya',
          'POST',
          'rooms/{room}/media/{first}/duration',
          { duration_seconds: 30 },
          204,
          (_j, s) => {
            const row = people.svc.ctx.db
              .prepare('SELECT duration_ms FROM room_queue WHERE id = ?')
              .get(s.first);
            assert.deepEqual(row, { duration_ms: 600400 });
          },
        ],

        // Taking away the video playing now puts the next one on.
        [
          'demo-anya',
          'DELETE',
          'rooms/{room}/queue/{first}',
          undefined,
          200,
          (j) => {
            assert.deepEqual(titles(j), ['Третье']);
            assert.equal(j[0].is_current, true);
          },
        ],
        [
          'demo-mark',
          'GET',
          'rooms/{room}',
          undefined,
          200,
          (j, s) => assert.equal(j.current_media.id, s.third),
        ],
        [
          'demo-mark',
          'GET',
          'rooms/{room}/playback',
          undefined,
          200,
          (j) => assert.deepEqual([j.media_epoch, j.video_url], [1, 'https://cdn.example.org/3.webm']),
        ],
      ],
      scene,
    );
  });

  it('reads and changes playback for those inside, and binds the video to no film for the host', async () => {
    const scene: Scene = {
      room: await people.room('PLAY', {
        participant_ids: ['demo-anya', 'demo-mark'],
        video: { source_value: '/zeyo-media/clip-120s.mp4' },
      }),
    };
    await walk(
      [
        ['demo-timur', 'GET', 'rooms/{room}/playback', undefined, 403],
        [
          'demo-mark',
          'GET',
          'rooms/{room}/playback',
          undefined,
          200,
          (j, s) => {
            assert.deepEqual(
              [j.seq, j.media_epoch, j.is_playing, j.anchor_position_ms, j.playback_rate],
              [0, 0, false, 0, 1],
            );
            assert.equal(j.video_url, `${people.svc.origin}/zeyo-media/clip-120s.mp4`);
            s.seq = String(j.seq);
          },
        ],
        [
          'demo-mark',
          'POST',
          'rooms/{room}/playback',
          { op: 'play', is_playing: true, position_seconds: 0, base_seq: 0, media_epoch: 0, event_id: 'p-1' },
          200,
          (j) => assert.deepEqual([j.seq, j.is_playing], [1, true]),
        ],
        [
          'demo-mark',
          'POST',
          'rooms/{room}/playback',
          { is_playing: true, position_seconds: 0, base_seq: 1 },
          400,
        ],
        [
          'demo-mark',
          'POST',
          'rooms/{room}/playback',
          { op: 'jump', is_playing: true, position_seconds: 0, base_seq: 1 },
          400,
        ],
        [
          'demo-timur',
          'POST',
          'rooms/{room}/playback',
          { op: 'pause', is_playing: false, position_seconds: 0, base_seq: 1 },
          403,
        ],

        [
          'demo-mark',
          'GET',
          'rooms/{room}/current-film',
          undefined,
          200,
          (j) => {
            assert.deepEqual(
              [j.film, j.match_source, j.season_number, j.episode_number],
              [null, null, null, null],
            );
            assert.equal(typeof j.media_id, 'string');
          },
        ],
        ['demo-mark', 'PUT', 'rooms/{room}/current-film', { film_id: null }, 403],
        ['demo-anya', 'PUT', 'rooms/{room}/current-film', { film_id: '42' }, 404],
        [
          'demo-anya',
          'PUT',
          'rooms/{room}/current-film',
          { film_id: null },
          200,
          (j) => assert.deepEqual([j.film, j.match_source], [null, 'manual']),
        ],
        [
          'demo-mark',
          'GET',
          'rooms/{room}/current-film',
          undefined,
          200,
          (j) => assert.equal(j.match_source, 'manual'),
        ],
        [
          'demo-mark',
          'GET',
          'rooms/{room}/watch-verdict',
          undefined,
          200,
          (j) =>
            assert.deepEqual(j, { verdict: 'none', film: null, completion: null, largest_gap_seconds: null }),
        ],
        ['demo-timur', 'GET', 'rooms/{room}/watch-verdict', undefined, 403],
      ],
      scene,
    );
  });

  it('builds test rooms with a link, a playlist and visibility, and moves them on when asked', async () => {
    const made = await control(people.svc, 'rooms', {
      code: 'MADE1',
      name: 'Сделано',
      host_id: 'demo-anya',
      is_public: false,
      video: { title: 'Один', source_value: 'https://rutube.ru/video/abc/' },
      queue: [{ title: 'Два', source_value: '/zeyo-media/clip-6s.mp4' }],
    });
    assert.equal(made.status, 200);
    const room = (await people.call('demo-anya', 'GET', 'rooms/MADE1')).json;
    assert.deepEqual(
      [room.is_public, room.playback_source, room.current_media.source_type],
      [false, 'rutube', 'rutube_video'],
    );
    const moved = await control(people.svc, 'rooms/MADE1/advance');
    assert.deepEqual(
      [moved.json.result, moved.json.snapshot.video_url],
      ['next', `${people.svc.origin}/zeyo-media/clip-6s.mp4`],
    );
    // The last video: the room stops at its end, and then there is nothing left to move on from.
    assert.equal((await control(people.svc, 'rooms/MADE1/advance')).json.result, 'end');
    assert.equal((await control(people.svc, 'rooms/MADE1/advance')).json.result, 'none');
    assert.equal(
      (
        await control(people.svc, 'rooms', {
          code: 'MADE2',
          name: 'x',
          video: { source_value: '/zeyo-media/../x' },
        })
      ).status,
      400,
    );
    assert.equal(
      (await control(people.svc, 'rooms/answer-delay', { path_prefix: 'auth/me', delay_ms: 10 })).status,
      400,
    );
  });
});
