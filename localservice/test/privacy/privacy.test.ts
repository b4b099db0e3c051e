// Privacy through the API: the whole record and its changes, and wiping one's own activity with its counts.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { control } from '../helpers.ts';
import { befriend, People, resetSocial, userIds } from '../friends/support.ts';

const people = new People();
before(() => people.start());
after(() => people.stop());
beforeEach(() => resetSocial(people));

const DEFAULTS = {
  privacy_dm: 'all',
  privacy_invite: 'all',
  privacy_now_watching: 'friends',
  content_prefs: [],
  show_activity: true,
  show_friends: true,
  show_hours: true,
  show_taste: true,
};

describe('privacy settings', () => {
  it('answers the whole record, changes only the fields sent, and keeps each user apart', async () => {
    const get = async (who: 'demo-anya' | 'demo-mark') =>
      (await people.call(who, 'GET', 'users/me/privacy')).json;
    assert.deepEqual(await get('demo-anya'), DEFAULTS);
    // Each change is the record so far with the fields sent put in.
    const steps: Record<string, unknown>[] = [
      { privacy_dm: 'friends', privacy_invite: 'all' },
      { privacy_dm: 'following' },
      { content_prefs: ['anime', 'movies'] },
      { show_activity: false, show_hours: false },
      { privacy_now_watching: 'none', show_friends: false, show_taste: false },
      {},
    ];
    let expected: Record<string, unknown> = { ...DEFAULTS };
    for (const body of steps) {
      expected = { ...expected, ...body };
      const res = await people.call('demo-anya', 'PUT', 'users/me/privacy', body);
      assert.deepEqual([res.status, res.json], [200, expected], JSON.stringify(body));
    }
    assert.deepEqual(await get('demo-anya'), expected);
    assert.deepEqual(await get('demo-mark'), DEFAULTS);
  });

  it('refuses values outside each field', async () => {
    const bad: Record<string, unknown>[] = [
      { privacy_dm: 'everyone' },
      { privacy_invite: 'maybe' },
      { privacy_now_watching: 'following' },
      { content_prefs: ['movies', 'movies'] },
      { content_prefs: ['podcasts'] },
      { show_activity: 'yes' },
      { nickname: 'x' },
    ];
    for (const body of bad) {
      const res = await people.call('demo-anya', 'PUT', 'users/me/privacy', body);
      assert.equal(res.status, 400, JSON.stringify(body));
    }
    assert.deepEqual((await people.call('demo-anya', 'GET', 'users/me/privacy')).json, DEFAULTS);
  });
});

describe('wiping one’s activity', () => {
  it('takes away ratings, own rooms, room messages and evenings, counts each, and leaves friends', async () => {
    await befriend(people, 'demo-liza', 'demo-mark');
    await people.room('WIPEOWN1', { host_id: 'demo-liza', participant_ids: ['demo-liza', 'demo-mark'] });
    await people.room('WIPEOWN2', { host_id: 'demo-liza', participant_ids: ['demo-liza'] });
    await people.room('WIPEMARK', { host_id: 'demo-mark', participant_ids: ['demo-liza', 'demo-mark'] });
    const say = async (code: string, who: 'demo-liza' | 'demo-mark', text: string) =>
      assert.equal((await people.call(who, 'POST', `rooms/${code}/messages`, { text })).status, 200);
    await say('WIPEOWN1', 'demo-liza', 'раз');
    await say('WIPEMARK', 'demo-liza', 'два');
    await say('WIPEMARK', 'demo-liza', 'три');
    await say('WIPEMARK', 'demo-mark', 'ответ');
    const film = await people.call('demo-liza', 'POST', 'films', { tmdb_id: 102 });
    await people.call('demo-liza', 'POST', 'ratings', { film_id: film.json.id, score: 8 });
    await people.call('demo-mark', 'POST', 'ratings', { film_id: film.json.id, score: 6 });
    for (const name of ['Вечер', 'Ещё вечер']) {
      assert.equal(
        (await control(people.svc, 'evenings', { user_id: 'demo-liza', room_name: name })).status,
        201,
      );
    }
    const watcher = people.socket('WIPEOWN2', 'demo-liza');
    await watcher.hello();

    const wiped = await people.call('demo-liza', 'DELETE', 'users/me/activity');
    assert.deepEqual(
      [wiped.status, wiped.json],
      [
        200,
        { posts: 0, comments: 0, ratings: 1, rooms: 2, room_messages: 3, reactions: 0, watch_sessions: 2 },
      ],
    );
    assert.equal(
      await watcher.closedWithin(),
      4404,
      'a socket of a wiped room is closed as for a deleted room',
    );
    assert.equal((await people.call('demo-mark', 'GET', 'rooms/WIPEOWN1')).status, 404);
    const left = await people.call('demo-mark', 'GET', 'rooms/WIPEMARK/messages');
    assert.deepEqual(
      left.json.filter((m: { type: string }) => m.type === 'user').map((m: { text: string }) => m.text),
      ['ответ'],
    );
    assert.deepEqual(userIds((await people.call('demo-liza', 'GET', 'friends')).json), ['demo-mark']);

    const again = await people.call('demo-liza', 'DELETE', 'users/me/activity');
    assert.deepEqual(again.json, {
      posts: 0,
      comments: 0,
      ratings: 0,
      rooms: 0,
      room_messages: 0,
      reactions: 0,
      watch_sessions: 0,
    });
  });
});
