// Blocks and reports through the API: what a block ends and hides, and one report call for every kind of thing.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { makeNotifier } from '../../src/notifications/notify.ts';
import { control } from '../helpers.ts';
import { befriend, People, resetSocial, userIds, walk } from '../friends/support.ts';

const people = new People();
before(() => people.start());
after(() => people.stop());
beforeEach(() => resetSocial(people));

const reports = () =>
  people.svc.ctx.db
    .prepare(
      'SELECT reporter_id, target_type, target_id, context_id, reason FROM reports ORDER BY created_at',
    )
    .all();

describe('blocks', () => {
  it('ends a friendship or a request either way, and hides the two from each other', async () => {
    await befriend(people, 'demo-anya', 'demo-mark');
    await befriend(people, 'demo-liza', 'demo-anya', 'pending');
    await control(people.svc, 'watch-mood', { user_id: 'demo-mark', genre: 'drama', when: 'evening' });
    await control(people.svc, 'watch-mood', { user_id: 'demo-anya', genre: 'drama', when: 'evening' });
    assert.deepEqual(
      userIds((await people.call('demo-anya', 'GET', 'users/me/friends/watch-moods')).json.friends),
      ['demo-mark'],
    );
    await walk(people, [
      ['demo-mark', 'POST', 'users/demo-anya/block', undefined, 204],
      ['demo-anya', 'POST', 'users/demo-liza/block', undefined, 204],
      ['demo-anya', 'GET', 'friends', undefined, 200, (j) => assert.deepEqual(j, [])],
      ['demo-mark', 'GET', 'friends', undefined, 200, (j) => assert.deepEqual(j, [])],
      ['demo-liza', 'GET', 'friends/requests', undefined, 200, (j) => assert.deepEqual(j, [])],
      [
        'demo-anya',
        'GET',
        'users/me/friends/watch-moods',
        undefined,
        200,
        (j) => assert.deepEqual(j.friends, []),
      ],
      // Neither side may ask again while the block stands; the one who blocked is told how to undo it.
      ['demo-anya', 'POST', 'friends/requests', { user_id: 'demo-mark' }, 403],
      ['demo-mark', 'POST', 'friends/requests', { user_id: 'demo-anya' }, 403],
      ['demo-anya', 'POST', 'friends/requests', { user_id: 'demo-liza' }, 403],
      [
        'demo-anya',
        'GET',
        'users/me/blocks',
        undefined,
        200,
        (j) => assert.deepEqual(userIds(j), ['demo-liza']),
      ],
      [
        'demo-mark',
        'GET',
        'users/me/blocks',
        undefined,
        200,
        (j) => assert.deepEqual(userIds(j), ['demo-anya']),
      ],
      ['demo-mark', 'DELETE', 'users/demo-anya/block', undefined, 204],
      ['demo-anya', 'POST', 'friends/requests', { user_id: 'demo-mark' }, 201],
    ]);
    const told = await people.call('demo-anya', 'POST', 'friends/requests', { user_id: 'demo-liza' });
    const refused = await people.call('demo-liza', 'POST', 'friends/requests', { user_id: 'demo-anya' });
    assert.notEqual(told.json.detail, refused.json.detail);
    assert.match(told.json.detail, /разблокируйте/);
  });

  it('keeps nobody told of what a person hidden from them did', async () => {
    await walk(people, [
      ['demo-liza', 'POST', 'users/demo-timur/block', undefined, 204],
      ['demo-timur', 'POST', 'friends/requests', { user_id: 'demo-liza' }, 403],
      ['demo-timur', 'POST', 'friends/requests', { user_id: 'demo-mark' }, 201],
      ['demo-liza', 'GET', 'notifications', undefined, 200, (j) => assert.deepEqual(j.items, [])],
      ['demo-mark', 'GET', 'notifications', undefined, 200, (j) => assert.equal(j.items.length, 1)],
    ]);
    // Whatever a feature reports, the producer keeps nothing between the two, nor of one's own acts.
    const notify = makeNotifier(people.svc.ctx);
    assert.equal(notify({ user_id: 'demo-liza', type: 'friend', actor_id: 'demo-timur' }), null);
    assert.equal(notify({ user_id: 'demo-timur', type: 'friend', actor_id: 'demo-liza' }), null);
    assert.equal(notify({ user_id: 'demo-mark', type: 'friend', actor_id: 'demo-mark' }), null);
    assert.equal(typeof notify({ user_id: 'demo-mark', type: 'friend', actor_id: 'demo-liza' }), 'string');
  });
});

describe('reports', () => {
  it('files every kind of thing with one call, checking what this service keeps', async () => {
    const film = await people.call('demo-mark', 'POST', 'films', { tmdb_id: 102 });
    const rating = await people.call('demo-mark', 'POST', 'ratings', { film_id: film.json.id, score: 7 });
    assert.equal(rating.status, 200, rating.text);
    await people.room('REPORTED', { host_id: 'demo-anya', participant_ids: ['demo-anya', 'demo-liza'] });
    const scene = { rating: rating.json.id as string };
    await walk(
      people,
      [
        ['demo-liza', 'POST', 'reports', { target_type: 'post', target_id: 'p-1', reason: ' спам ' }, 204],
        ['demo-liza', 'POST', 'reports', { target_type: 'comment', target_id: 'c-1' }, 204],
        ['demo-liza', 'POST', 'reports', { target_type: 'dm_message', target_id: 'm-1', reason: null }, 204],
        ['demo-liza', 'POST', 'reports', { target_type: 'rating', target_id: '{rating}' }, 204],
        ['demo-mark', 'POST', 'reports', { target_type: 'rating', target_id: '{rating}' }, 403],
        ['demo-liza', 'POST', 'reports', { target_type: 'rating', target_id: '999999' }, 404],
        ['demo-liza', 'POST', 'reports', { target_type: 'rating', target_id: 'x' }, 404],
        ['demo-liza', 'POST', 'reports', { target_type: 'profile', target_id: 'demo-mark' }, 204],
        ['demo-liza', 'POST', 'reports', { target_type: 'profile', target_id: 'demo-liza' }, 403],
        ['demo-liza', 'POST', 'reports', { target_type: 'profile', target_id: 'nobody' }, 404],
        [
          'demo-liza',
          'POST',
          'reports',
          { target_type: 'room', target_id: 'reported', reason: 'Запрещённый контент' },
          204,
        ],
        ['demo-anya', 'POST', 'reports', { target_type: 'room', target_id: 'REPORTED' }, 403],
        ['demo-liza', 'POST', 'reports', { target_type: 'group', target_id: 'g-1' }, 400],
      ],
      scene,
    );
    assert.deepEqual(reports(), [
      { reporter_id: 'demo-liza', target_type: 'post', target_id: 'p-1', context_id: null, reason: 'спам' },
      { reporter_id: 'demo-liza', target_type: 'comment', target_id: 'c-1', context_id: null, reason: null },
      {
        reporter_id: 'demo-liza',
        target_type: 'dm_message',
        target_id: 'm-1',
        context_id: null,
        reason: null,
      },
      {
        reporter_id: 'demo-liza',
        target_type: 'rating',
        target_id: scene.rating,
        context_id: null,
        reason: null,
      },
      {
        reporter_id: 'demo-liza',
        target_type: 'profile',
        target_id: 'demo-mark',
        context_id: null,
        reason: null,
      },
      {
        reporter_id: 'demo-liza',
        target_type: 'room',
        target_id: 'REPORTED',
        context_id: null,
        reason: 'Запрещённый контент',
      },
    ]);
  });

  it('takes reports of room messages through the room chat, into the same desk', async () => {
    await people.room('CHATREP', { host_id: 'demo-anya', participant_ids: ['demo-anya', 'demo-liza'] });
    const sent = await people.call('demo-anya', 'POST', 'rooms/CHATREP/messages', { text: 'привет' });
    const id = sent.json[0].id as string;
    const res = await people.call('demo-liza', 'POST', `rooms/CHATREP/messages/${id}/report`, {
      reason: 'грубо',
    });
    assert.equal(res.status, 204, res.text);
    assert.deepEqual(reports(), [
      {
        reporter_id: 'demo-liza',
        target_type: 'room_message',
        target_id: id,
        context_id: 'CHATREP',
        reason: 'грубо',
      },
    ]);
  });
});
