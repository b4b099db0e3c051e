import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { control } from '../helpers.ts';
import { Client, People, settle, type Frame, type Person } from './support.ts';

// Every frame of the room channel: sent when it should be, and only to those it concerns.

const people = new People();
before(() => people.start());
after(() => people.stop());

/** Waits until each socket has everything sent so far, then takes its frames. */
async function heard(clients: Record<string, Client>): Promise<Record<string, Frame[]>> {
  for (const c of Object.values(clients)) await settle(c);
  return Object.fromEntries(Object.entries(clients).map(([k, c]) => [k, c.drain()]));
}

const types = (frames: Record<string, Frame[]>) =>
  Object.fromEntries(Object.entries(frames).map(([k, f]) => [k, f.map((x) => x.type)]));

describe('room frames', () => {
  it('tells each change to the room, the sender included, and to nobody outside it', async () => {
    const room = await people.room('FRAMES', {
      participant_ids: ['demo-mark'],
      video: { title: 'Первое', source_value: 'https://cdn.example.org/one.mp4' },
      queue: [{ title: 'Второе', source_value: 'https://cdn.example.org/two.mp4' }],
    });
    await people.room('ELSEWHERE', { participant_ids: ['demo-timur'] });
    await people.call('demo-anya', 'PATCH', `rooms/${room}/participants/demo-mark/permissions`, {
      can_change_video: true,
    });
    const clients: Record<string, Client> = {
      anya: people.socket(room, 'demo-anya'),
      mark: people.socket(room, 'demo-mark'),
      timur: people.socket('ELSEWHERE', 'demo-timur'),
    };
    for (const c of Object.values(clients)) await c.hello();
    const ids: Record<string, string> = {};
    const act = (who: Person, method: string, path: string, body?: unknown) => async () => {
      const res = await people.call(who, method, path ? `rooms/${room}/${path}` : `rooms/${room}`, body);
      assert.ok(res.status < 300, `${method} ${path}: ${res.status} ${res.text}`);
    };
    const inRoom = (list: string[]) => ({ anya: list, mark: list, liza: list, timur: [] });
    const newVideo = [
      'STATE_BROADCAST',
      'ROOM_QUEUE_UPDATED',
      'ROOM_STATE_CHANGED',
      'ROOM_CURRENT_FILM_CHANGED',
    ];

    const steps: [
      string,
      () => Promise<unknown>,
      Record<string, string[]>,
      ((f: Record<string, Frame[]>) => void)?,
    ][] = [
      [
        'someone joins',
        () => people.join(room, 'demo-liza', 'Лиза'),
        {
          anya: ['ROOM_MESSAGE_CREATED', 'ROOM_PARTICIPANTS_UPDATED'],
          mark: ['ROOM_MESSAGE_CREATED', 'ROOM_PARTICIPANTS_UPDATED'],
          timur: [],
        },
        (f) => {
          assert.equal(f.anya[0].payload.message.type, 'system');
          assert.ok(
            f.anya[1].payload.participants.some((p: { user_id: string }) => p.user_id === 'demo-liza'),
          );
        },
      ],
      [
        'she connects',
        async () => {
          clients.liza = people.socket(room, 'demo-liza');
          await clients.liza.hello();
        },
        inRoom([]),
      ],
      [
        'someone types',
        async () => clients.mark.send('TYPING', { display_name: 'Не Марк' }),
        { anya: ['TYPING'], mark: [], liza: ['TYPING'], timur: [] },
        (f) => assert.deepEqual(f.liza[0].payload, { user_id: 'demo-mark', display_name: 'Марк' }),
      ],
      [
        'a message',
        act('demo-mark', 'POST', 'messages', { text: 'Привет', type: 'user' }),
        inRoom(['ROOM_MESSAGE_CREATED']),
        (f) => assert.equal(f.liza[0].payload.message.text, 'Привет'),
      ],
      [
        'rights',
        act('demo-anya', 'PATCH', 'participants/demo-liza/permissions', { can_seek: false }),
        inRoom(['ROOM_PARTICIPANTS_UPDATED']),
      ],
      [
        'a video added',
        act('demo-mark', 'POST', 'queue', {
          title: 'Третье',
          source_type: 'direct_url',
          source_value: 'https://cdn.example.org/three.mp4',
          thumbnail_url: null,
        }),
        inRoom(['ROOM_QUEUE_UPDATED']),
        (f) => {
          const items = f.anya[0].payload.items;
          assert.deepEqual(
            items.map((i: { media: { title: string } }) => i.media.title),
            ['Первое', 'Второе', 'Третье'],
          );
          ids.third = items[2].id;
        },
      ],
      [
        'the playlist reordered',
        async () => act('demo-mark', 'POST', 'queue/reorder', { item_id: ids.third, target_position: 1 })(),
        inRoom(['ROOM_QUEUE_UPDATED']),
      ],
      [
        'a description',
        act('demo-anya', 'PATCH', 'description', { description: '  Смотрим вместе  ' }),
        inRoom(['ROOM_STATE_CHANGED']),
        (f) => assert.equal(f.mark[0].payload.room.description, 'Смотрим вместе'),
      ],
      [
        'the door closed',
        act('demo-anya', 'PATCH', 'close', { is_closed: true }),
        inRoom(['ROOM_LOCK_STATE_CHANGED']),
        (f) => assert.deepEqual(f.liza[0].payload, { is_locked: true, is_public: true }),
      ],
      [
        'the video is not a film',
        act('demo-anya', 'PUT', 'current-film', { film_id: null }),
        inRoom(['ROOM_CURRENT_FILM_CHANGED']),
      ],
      [
        'playback',
        async () => {
          const state = (await people.call('demo-liza', 'GET', `rooms/${room}/playback`)).json;
          await act('demo-liza', 'POST', 'playback', {
            op: 'play',
            is_playing: true,
            position_seconds: 0,
            base_seq: state.seq,
            media_epoch: state.media_epoch,
            event_id: 'frames-1',
          })();
        },
        inRoom(['STATE_BROADCAST']),
        (f) => assert.equal(f.anya[0].payload.snapshot.is_playing, true),
      ],
      [
        'the playlist moves on',
        () => control(people.svc, `rooms/${room}/advance`),
        inRoom(newVideo),
        (f) => {
          const [state, queue, changed] = f.mark;
          assert.equal(state.payload.snapshot.video_url, 'https://cdn.example.org/three.mp4');
          assert.equal(state.payload.snapshot.media_epoch, 1);
          const current = queue.payload.items.find((i: { is_current: boolean }) => i.is_current);
          assert.equal(current.id, ids.third);
          assert.equal(changed.payload.room.current_media.id, ids.third);
        },
      ],
      [
        'the video playing now taken away',
        async () => act('demo-mark', 'DELETE', `queue/${ids.third}`)(),
        inRoom(newVideo),
        (f) => {
          assert.equal(f.liza[0].payload.snapshot.video_url, 'https://cdn.example.org/two.mp4');
          assert.equal(f.liza[0].payload.snapshot.media_epoch, 2);
        },
      ],
      [
        'a new host',
        act('demo-anya', 'PATCH', 'owner', { new_owner_user_id: 'demo-mark' }),
        inRoom(['ROOM_MESSAGE_CREATED', 'ROOM_STATE_CHANGED', 'ROOM_PARTICIPANTS_UPDATED']),
        (f) => assert.equal(f.anya[1].payload.room.owner_id, 'demo-mark'),
      ],
    ];
    for (const [name, action, expected, check] of steps) {
      await action();
      const frames = await heard(clients);
      assert.deepEqual(types(frames), expected, name);
      check?.(frames);
    }

    // A ban: the others hear of it, the banned socket is closed before it hears anything.
    await act('demo-mark', 'POST', 'blocked-users', { user_id: 'demo-liza' })();
    assert.equal(await clients.liza.closedWithin(), 4403);
    delete clients.liza;
    assert.deepEqual(types(await heard(clients)), {
      anya: ['ROOM_MESSAGE_CREATED', 'ROOM_PARTICIPANTS_UPDATED'],
      mark: ['ROOM_MESSAGE_CREATED', 'ROOM_PARTICIPANTS_UPDATED'],
      timur: [],
    });

    // The room goes: the last word its sockets hear, then they are closed.
    await act('demo-mark', 'DELETE', '')();
    for (const who of ['anya', 'mark'] as const) {
      assert.equal((await clients[who].next('ROOM_DELETED')).type, 'ROOM_DELETED');
      assert.equal(await clients[who].closedWithin(), 4404);
    }
    assert.deepEqual(types(await heard({ timur: clients.timur })), { timur: [] });
    clients.timur.close();
  });

  it('moves the playlist on by itself when the reported length is reached, and stops after the last video', async () => {
    const room = await people.room('ENDING', {
      participant_ids: ['demo-mark'],
      video: { title: 'Короткое', source_value: '/zeyo-media/clip-6s.mp4' },
      queue: [{ title: 'Следом', source_value: 'https://cdn.example.org/next.webm' }],
    });
    const mark = people.socket(room, 'demo-mark');
    const start = await mark.hello();
    const first = (await people.call('demo-mark', 'GET', `rooms/${room}`)).json.current_media;
    assert.equal(first.source_value, `${people.svc.origin}/zeyo-media/clip-6s.mp4`);
    const play = await people.call('demo-anya', 'POST', `rooms/${room}/playback`, {
      op: 'play',
      is_playing: true,
      position_seconds: 0,
      base_seq: start.seq,
      media_epoch: start.media_epoch,
    });
    assert.equal(play.status, 200);
    await mark.next('STATE_BROADCAST');
    const report = (media: string, seconds: number) =>
      people.call('demo-mark', 'POST', `rooms/${room}/media/${media}/duration`, {
        duration_seconds: seconds,
      });
    assert.equal((await report(first.id, 1.2)).status, 204);

    const next = (await mark.next('STATE_BROADCAST', 4000)).payload.snapshot;
    assert.deepEqual(
      [next.media_epoch, next.seq, next.is_playing, next.anchor_position_ms, next.video_url],
      [play.json.media_epoch + 1, play.json.seq + 1, true, 0, 'https://cdn.example.org/next.webm'],
    );
    const items = (await mark.next('ROOM_QUEUE_UPDATED')).payload.items;
    assert.deepEqual(
      items.map((i: { is_current: boolean }) => i.is_current),
      [false, true],
    );
    const second = (await mark.next('ROOM_STATE_CHANGED')).payload.room.current_media;
    await mark.next('ROOM_CURRENT_FILM_CHANGED');

    // Nothing follows the last video: the room stops at its end, on the same video.
    assert.equal((await report(second.id, 1)).status, 204);
    const end = (await mark.next('STATE_BROADCAST', 4000)).payload.snapshot;
    assert.deepEqual(
      [end.media_epoch, end.seq, end.is_playing, end.anchor_position_ms],
      [next.media_epoch, next.seq + 1, false, 1000],
    );
    // A video added now plays at once.
    await people.call('demo-anya', 'POST', `rooms/${room}/queue`, {
      title: 'Ещё',
      source_type: 'direct_url',
      source_value: 'https://cdn.example.org/more.mp4',
      thumbnail_url: null,
    });
    const more = (await mark.next('STATE_BROADCAST', 4000)).payload.snapshot;
    assert.deepEqual(
      [more.media_epoch, more.is_playing, more.video_url],
      [end.media_epoch + 1, true, 'https://cdn.example.org/more.mp4'],
    );
    mark.close();
  });

  it('can hold an answer back so that the broadcast of the same change arrives first', async () => {
    const room = await people.room('RACE', { participant_ids: ['demo-mark'] });
    const mark = people.socket(room, 'demo-mark');
    const state = await mark.hello();
    const armed = await control(people.svc, 'rooms/answer-delay', {
      path_prefix: `rooms/${room}/playback`,
      delay_ms: 400,
      count: 1,
    });
    assert.equal(armed.status, 204);
    const order: string[] = [];
    const answer = people
      .call('demo-anya', 'POST', `rooms/${room}/playback`, {
        op: 'pause',
        is_playing: false,
        position_seconds: 5,
        base_seq: state.seq,
        media_epoch: state.media_epoch,
      })
      .then((res) => order.push(`answer ${res.json.seq}`));
    const frame = await mark.next('STATE_BROADCAST');
    order.push(`broadcast ${frame.payload.snapshot.seq}`);
    // Well inside the hold: the answer is still on its way.
    await new Promise((r) => setTimeout(r, 150));
    assert.deepEqual(order, [`broadcast ${(state.seq as number) + 1}`]);
    await answer;
    assert.deepEqual(order, [
      `broadcast ${(state.seq as number) + 1}`,
      `answer ${(state.seq as number) + 1}`,
    ]);
    mark.close();
  });

  it('gives a socket that comes back the state the service holds', async () => {
    const room = await people.room('BACK', { participant_ids: ['demo-mark'] });
    const first = people.socket(room, 'demo-mark');
    const state = await first.hello();
    await control(people.svc, 'faults', { drop_sockets: true });
    await first.closedWithin();
    const change = await people.call('demo-anya', 'POST', `rooms/${room}/playback`, {
      op: 'seek',
      is_playing: false,
      position_seconds: 42,
      base_seq: state.seq,
      media_epoch: state.media_epoch,
    });
    const again = people.socket(room, 'demo-mark');
    assert.deepEqual({ ...(await again.hello()) }, change.json);
    again.close();
  });
});
