// Friends through the API: requests and their answers, people search, who watches where, and watch moods.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { control } from '../helpers.ts';
import { befriend, People, resetSocial, userIds, walk, type Row } from './support.ts';

const people = new People();
before(() => people.start());
after(() => people.stop());
beforeEach(() => resetSocial(people));

const keep = (name: string) => (j: { friendship_id: string }, scene: Record<string, string>) => {
  scene[name] = j.friendship_id;
};
const relation =
  (status: string, direction: string, userId: string, same?: string) =>
  (
    j: { friendship_id: string; status: string; direction: string; user: { id: string } },
    s: Record<string, string>,
  ) => {
    assert.deepEqual([j.status, j.direction, j.user.id], [status, direction, userId]);
    if (same) assert.equal(j.friendship_id, s[same]);
  };
const onlyUsers =
  (...ids: string[]) =>
  (j: { user: { id: string } }[]) =>
    assert.deepEqual(userIds(j), ids);

describe('friend requests', () => {
  it('sends, repeats, accepts, and refuses what the interface never offers', async () => {
    const rows: Row[] = [
      ['demo-anya', 'GET', 'friends', undefined, 200, onlyUsers()],
      ['demo-anya', 'POST', 'friends/requests', { user_id: 'demo-anya' }, 403],
      ['demo-anya', 'POST', 'friends/requests', { user_id: 'nobody' }, 404],
      ['demo-anya', 'POST', 'friends/requests', { user_id: 'demo-mark' }, 201, keep('f')],
      [
        'demo-anya',
        'POST',
        'friends/requests',
        { user_id: 'demo-mark' },
        200,
        relation('pending', 'outgoing', 'demo-mark', 'f'),
      ],
      [
        'demo-mark',
        'GET',
        'friends/requests',
        undefined,
        200,
        (j) => relation('pending', 'incoming', 'demo-anya', 'f')(j[0], scene),
      ],
      ['demo-anya', 'POST', 'friends/requests/{f}/accept', undefined, 403],
      ['demo-liza', 'POST', 'friends/requests/{f}/accept', undefined, 404],
      [
        'demo-mark',
        'POST',
        'friends/requests/{f}/accept',
        undefined,
        200,
        relation('accepted', 'incoming', 'demo-anya', 'f'),
      ],
      [
        'demo-mark',
        'POST',
        'friends/requests/{f}/accept',
        undefined,
        200,
        relation('accepted', 'incoming', 'demo-anya', 'f'),
      ],
      ['demo-mark', 'POST', 'friends/requests', { user_id: 'demo-anya' }, 409],
      [
        'demo-anya',
        'GET',
        'friends',
        undefined,
        200,
        (j) => relation('accepted', 'outgoing', 'demo-mark', 'f')(j[0], scene),
      ],
      ['demo-mark', 'GET', 'friends', undefined, 200, onlyUsers('demo-anya')],
      ['demo-anya', 'GET', 'friends/requests', undefined, 200, onlyUsers()],
    ];
    const scene: Record<string, string> = {};
    await walk(people, rows, scene);
  });

  it('turns a request into a friendship when the other side already asked', async () => {
    await walk(people, [
      ['demo-liza', 'POST', 'friends/requests', { user_id: 'demo-anya' }, 201, keep('f')],
      [
        'demo-anya',
        'POST',
        'friends/requests',
        { user_id: 'demo-liza' },
        200,
        relation('accepted', 'incoming', 'demo-liza', 'f'),
      ],
      ['demo-anya', 'GET', 'friends/requests', undefined, 200, onlyUsers()],
      ['demo-liza', 'GET', 'friends', undefined, 200, onlyUsers('demo-anya')],
    ]);
  });

  it('withdraws, declines and unfriends with one call, only for the two people of it', async () => {
    await walk(people, [
      ['demo-timur', 'POST', 'friends/requests', { user_id: 'demo-anya' }, 201, keep('asked')],
      ['demo-liza', 'DELETE', 'friends/{asked}', undefined, 404],
      ['demo-timur', 'DELETE', 'friends/{asked}', undefined, 204],
      ['demo-anya', 'GET', 'friends/requests', undefined, 200, onlyUsers()],
      ['demo-timur', 'POST', 'friends/requests', { user_id: 'demo-anya' }, 201, keep('again')],
      ['demo-anya', 'DELETE', 'friends/{again}', undefined, 204],
      ['demo-timur', 'GET', 'friends/requests', undefined, 200, onlyUsers()],
      ['demo-timur', 'DELETE', 'friends/{again}', undefined, 404],
      ['demo-mark', 'POST', 'friends/requests', { user_id: 'demo-anya' }, 201, keep('f')],
      ['demo-anya', 'POST', 'friends/requests/{f}/accept', undefined, 200],
      ['demo-anya', 'DELETE', 'friends/{f}', undefined, 204],
      ['demo-mark', 'GET', 'friends', undefined, 200, onlyUsers()],
    ]);
  });

  it('tells the other person of a request and of an accept, newest first, paged without gaps', async () => {
    await walk(people, [
      ['demo-anya', 'POST', 'friends/requests', { user_id: 'demo-mark' }, 201, keep('f')],
      ['demo-liza', 'POST', 'friends/requests', { user_id: 'demo-mark' }, 201],
      ['demo-timur', 'POST', 'friends/requests', { user_id: 'demo-mark' }, 201],
      ['demo-mark', 'POST', 'friends/requests/{f}/accept', undefined, 200],
      [
        'demo-anya',
        'GET',
        'notifications?limit=10&exclude_follow=true&moderation=true',
        undefined,
        200,
        (j) => {
          assert.deepEqual(
            j.items.map((n: { type: string; actor: { id: string } }) => [n.type, n.actor.id]),
            [['friend', 'demo-mark']],
          );
          assert.equal(j.unread_count, 1);
        },
      ],
    ]);
    const page = (q: string) => people.call('demo-mark', 'GET', `notifications?limit=2${q}`);
    const first = await page('');
    assert.deepEqual(
      first.json.items.map((n: { actor: { id: string } }) => n.actor.id),
      ['demo-timur', 'demo-liza'],
    );
    assert.deepEqual([first.json.has_more, first.json.unread_count], [true, 3]);
    const times = first.json.items.map((n: { created_at: string }) => n.created_at);
    const byCursor = await page(`&cursor=${first.json.next_cursor}`);
    const byTime = await page(`&before=${encodeURIComponent(times[1])}`);
    for (const next of [byCursor, byTime]) {
      assert.deepEqual(
        next.json.items.map((n: { type: string; actor: { id: string } }) => [n.type, n.actor.id]),
        [['friend_request', 'demo-anya']],
      );
      assert.deepEqual([next.json.has_more, next.json.next_cursor], [false, null]);
    }
    assert.equal((await page('&cursor=not-ours')).status, 400);
    assert.equal((await people.call('demo-mark', 'POST', 'notifications/read_all')).status, 204);
    assert.equal((await page('')).json.unread_count, 0);
  });
});

describe('people search', () => {
  const search = (who: 'demo-anya' | 'demo-liza' | 'demo-mark', q: string) =>
    people.call(who, 'GET', `search?q=${encodeURIComponent(q)}&type=users&limit=20`);

  it('finds people by name and by tag, in any case and with ё read as е, and leaves the blocked out both ways', async () => {
    const alyona = await people.newcomer('Алёна');
    const cases: [string, string, boolean][] = [
      ['лиз', 'demo-liza', true],
      ['ЛИЗА', 'demo-liza', true],
      ['@liza', 'demo-liza', true],
      ['@лиза', 'demo-liza', false],
      ['тим', 'demo-timur', true],
      ['алена', alyona.id, true],
      ['АЛЁН', alyona.id, true],
    ];
    for (const [q, id, found] of cases) {
      const res = await search('demo-mark', q);
      assert.equal(res.status, 200);
      assert.equal(userIds(res.json).includes(id), found, `${q} → ${id}`);
    }
    const exact = await search('demo-mark', '@anya');
    assert.deepEqual(exact.json[0].user, {
      id: 'demo-anya',
      name: 'Аня',
      username: 'anya',
      avatar_url: exact.json[0].user.avatar_url,
    });

    assert.equal((await people.call('demo-anya', 'POST', 'users/demo-liza/block')).status, 204);
    assert.deepEqual(userIds((await search('demo-anya', 'лиза')).json), []);
    assert.deepEqual(userIds((await search('demo-liza', 'аня')).json), []);
    assert.deepEqual(userIds((await search('demo-mark', 'лиза')).json), ['demo-liza']);
    assert.equal((await people.call('demo-anya', 'DELETE', 'users/demo-liza/block')).status, 204);
    assert.deepEqual(userIds((await search('demo-liza', 'аня')).json), ['demo-anya']);
  });
});

describe('now watching', () => {
  const nowWatching = async () => {
    const res = await people.call('demo-anya', 'GET', 'users/me/friends/now-watching');
    assert.equal(res.status, 200);
    return res.json as { user: { id: string }; now_watching: Record<string, unknown> }[];
  };

  it("shows friends holding a room's socket, with who else is there and whether one may come in", async () => {
    await befriend(people, 'demo-anya', 'demo-mark');
    await people.room('NWOPEN', { host_id: 'demo-mark', participant_ids: ['demo-mark', 'demo-timur'] });
    await people.room('NWLIZA', { host_id: 'demo-liza', participant_ids: ['demo-liza'] });
    const liza = people.socket('NWLIZA', 'demo-liza');
    await liza.hello();
    assert.deepEqual(
      await nowWatching(),
      [],
      'a participant without a socket, or a non-friend, is not shown',
    );

    const mark = people.socket('NWOPEN', 'demo-mark');
    await mark.hello();
    const [entry, ...rest] = await nowWatching();
    assert.equal(rest.length, 0);
    assert.equal(entry.user.id, 'demo-mark');
    const { co_watchers, ...room } = entry.now_watching as { co_watchers: { user_id: string }[] };
    assert.deepEqual(room, {
      room_code: 'NWOPEN',
      room_name: 'NWOPEN',
      media_title: '',
      co_watchers_total: 2,
      is_joinable: true,
    });
    assert.deepEqual(co_watchers.map((c) => c.user_id).sort(), ['demo-mark', 'demo-timur']);

    await people.room('NWOPEN', { host_id: 'demo-mark', is_locked: true, participant_ids: [] });
    assert.equal((await nowWatching())[0].now_watching.is_joinable, false, 'locked, and not inside');
    await people.room('NWOPEN', { host_id: 'demo-mark', is_locked: true, participant_ids: ['demo-anya'] });
    assert.equal((await nowWatching())[0].now_watching.is_joinable, true, 'locked, but already inside');

    // A co-watcher hidden from the viewer is left out of the list, though still counted.
    assert.equal((await people.call('demo-anya', 'POST', 'users/demo-timur/block')).status, 204);
    const shown = (await nowWatching())[0].now_watching as { co_watchers: { user_id: string }[] };
    assert.deepEqual(shown.co_watchers.map((c) => c.user_id).sort(), ['demo-anya', 'demo-mark']);

    const privacy = await people.call('demo-mark', 'PUT', 'users/me/privacy', {
      privacy_now_watching: 'none',
    });
    assert.equal(privacy.status, 200);
    assert.deepEqual(await nowWatching(), [], 'the friend keeps it to themself');
    await people.call('demo-mark', 'PUT', 'users/me/privacy', { privacy_now_watching: 'friends' });
    assert.equal((await nowWatching()).length, 1);

    assert.equal((await people.call('demo-mark', 'POST', 'users/demo-anya/block')).status, 204);
    assert.deepEqual(await nowWatching(), [], 'a block ends the friendship');
    mark.close();
    liza.close();
  });
});

describe('watch moods', () => {
  const moods = async (who: 'demo-anya' | 'demo-mark' | 'demo-liza' | 'demo-timur') => {
    const res = await people.call(who, 'GET', 'users/me/friends/watch-moods');
    assert.equal(res.status, 200);
    return res.json;
  };

  it('composes the sentence and the end time, and shows a live mood to friends only', async () => {
    await befriend(people, 'demo-anya', 'demo-mark');
    const before = Date.now();
    const set = await people.call('demo-anya', 'PUT', 'users/me/watch-mood', {
      genre: 'comedy',
      when: 'now',
      tz_offset_minutes: 180,
    });
    assert.equal(set.status, 200);
    assert.deepEqual(
      { ...set.json, expires_at: undefined },
      {
        genre: 'comedy',
        when: 'now',
        text: 'Хочу посмотреть комедию прямо сейчас',
        can_invite: false,
        expires_at: undefined,
      },
    );
    const left = Date.parse(set.json.expires_at) - before;
    assert.ok(left >= 2 * 3_600_000 && left < 2 * 3_600_000 + 60_000, String(left));

    assert.deepEqual((await moods('demo-anya')).mine, set.json);
    const seen = await moods('demo-mark');
    assert.deepEqual(seen.friends, [{ user: seen.friends[0].user, mood: { ...set.json, can_invite: true } }]);
    assert.equal(seen.friends[0].user.id, 'demo-anya');
    assert.deepEqual((await moods('demo-liza')).friends, [], 'not a friend');

    const bad: [unknown, string][] = [
      [{ genre: 'western', when: 'now' }, 'unknown genre'],
      [{ genre: 'comedy', when: 'tomorrow' }, 'unknown time'],
      [{ genre: 'comedy', when: 'now', tz_offset_minutes: 2000 }, 'offset out of range'],
      [{ genre: 'comedy' }, 'no time'],
    ];
    for (const [body, why] of bad) {
      assert.equal((await people.call('demo-anya', 'PUT', 'users/me/watch-mood', body)).status, 400, why);
    }

    assert.equal((await people.call('demo-anya', 'DELETE', 'users/me/watch-mood')).status, 204);
    assert.equal((await moods('demo-anya')).mine, null);
    assert.deepEqual((await moods('demo-mark')).friends, []);
  });

  it('hides a mood once it has gone out', async () => {
    await befriend(people, 'demo-anya', 'demo-mark');
    const past = new Date(Date.now() - 60_000).toISOString();
    const planted = await control(people.svc, 'watch-mood', {
      user_id: 'demo-anya',
      genre: 'drama',
      when: 'evening',
      expires_at: past,
    });
    assert.equal(planted.status, 200);
    assert.equal((await moods('demo-anya')).mine, null);
    assert.deepEqual((await moods('demo-mark')).friends, []);
    assert.equal((await people.call('demo-mark', 'POST', 'users/demo-anya/watch-mood/invite')).status, 404);
  });

  it('opens a room hosted by the inviter with both inside, and refuses whom the button is hidden from', async () => {
    await befriend(people, 'demo-anya', 'demo-mark');
    await befriend(people, 'demo-anya', 'demo-timur');
    await befriend(people, 'demo-anya', 'demo-liza');
    await control(people.svc, 'watch-mood', { user_id: 'demo-anya', genre: 'horror', when: 'night' });

    const invited = await people.call('demo-mark', 'POST', 'users/demo-anya/watch-mood/invite');
    assert.equal(invited.status, 200, invited.text);
    const code = invited.json.room_code as string;
    const room = await people.call('demo-anya', 'GET', `rooms/${code}`);
    assert.deepEqual([room.status, room.json.owner_id, room.json.is_public], [200, 'demo-mark', false]);
    const inside = await people.call('demo-anya', 'GET', `rooms/${code}/participants`);
    assert.deepEqual(inside.json.map((p: { user_id: string }) => p.user_id).sort(), [
      'demo-anya',
      'demo-mark',
    ]);
    const mood = (await moods('demo-mark')).friends[0].mood;
    assert.equal(mood.room_code, code);
    assert.equal((await moods('demo-anya')).mine.room_code, code);
    const again = await people.call('demo-mark', 'POST', 'users/demo-anya/watch-mood/invite');
    assert.equal(again.json.room_code, code, 'asked again: the same room');

    // Whom the button is hidden from (can_invite false) is refused by the service too.
    assert.equal((await people.call('demo-anya', 'POST', 'users/demo-timur/block')).status, 204);
    await people.call('demo-anya', 'PUT', 'users/me/privacy', { privacy_invite: 'none' });
    const unknown = await people.call('demo-mark', 'POST', 'users/nobody/watch-mood/invite');
    assert.equal(unknown.status, 404);
    await walk(people, [
      ['demo-anya', 'POST', 'users/demo-anya/watch-mood/invite', undefined, 403],
      ['demo-timur', 'POST', 'users/demo-anya/watch-mood/invite', undefined, 403],
      ['demo-liza', 'POST', 'users/demo-anya/watch-mood/invite', undefined, 403],
    ]);
    assert.deepEqual((await moods('demo-timur')).friends, [], 'the block ended the friendship');
    const liza = await moods('demo-liza');
    assert.deepEqual([liza.friends[0].user.id, liza.friends[0].mood.can_invite], ['demo-anya', false]);
    await people.call('demo-anya', 'PUT', 'users/me/privacy', { privacy_invite: 'all' });
    assert.equal((await moods('demo-liza')).friends[0].mood.can_invite, true);
    await control(people.svc, 'watch-mood', { user_id: 'demo-liza', genre: 'anime', when: 'now' });
    const outsider = await moods('demo-mark');
    assert.deepEqual(userIds(outsider.friends), ['demo-anya'], 'moods of non-friends are not shown');
  });
});
