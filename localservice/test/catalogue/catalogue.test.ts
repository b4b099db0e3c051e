import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { api, call, control } from '../helpers.ts';
import { People, settle } from '../rooms/support.ts';

// The film catalogue over real HTTP: search, registering films, ratings, pictures, and the film of a room.

const people = new People();
const images = mkdtempSync(path.join(os.tmpdir(), 'zeyo-catalogue-images-'));
before(async () => {
  process.env.ZEYO_CATALOGUE_IMAGES = images;
  await people.start();
});
after(async () => {
  await people.stop();
  delete process.env.ZEYO_CATALOGUE_IMAGES;
  rmSync(images, { recursive: true, force: true });
});

const search = async (q: string, extra = '') => {
  const res = await people.call(
    'demo-mark',
    'GET',
    `search?q=${encodeURIComponent(q)}&type=projects${extra}`,
  );
  assert.equal(res.status, 200, res.text);
  return res.json as Record<string, unknown>[];
};
const titles = (hits: Record<string, unknown>[]) => hits.map((h) => h.title);

describe('catalogue search', () => {
  it('matches either title as a substring, whatever the case, with ё and е alike', async () => {
    const cases: [string, string][] = [
      ['зеленый', 'Зелёный трамвай'],
      ['ЗЕЛЁНЫЙ', 'Зелёный трамвай'],
      ['елочный', 'Ёлочный базар'],
      ['Тайны ёлкино', 'Тайны Ёлкино'],
      ['green TRAM', 'Зелёный трамвай'],
      ['на рассвете', 'Паром на рассвете'],
      ['  сакура-экспресс ', 'Стальной сакура-экспресс'],
    ];
    for (const [q, title] of cases) assert.ok(titles(await search(q)).includes(title), `${q} → ${title}`);
    assert.deepEqual(await search('трамвай в никуда'), []);
    assert.deepEqual(await search('   '), []);
  });

  it('puts titles that begin with the query first and keeps to the limit', async () => {
    const hits = await search('ч');
    assert.ok(hits.length > 3);
    assert.equal(String(hits[0].title)[0], 'Ч');
    assert.equal((await search('а', '&limit=3')).length, 3);
    const other = await people.call('demo-mark', 'GET', 'search?q=%D0%B0&type=posts&limit=20');
    assert.deepEqual([other.status, other.json], [200, []]);
    const tooMany = await people.call('demo-mark', 'GET', 'search?q=a&type=projects&limit=500');
    assert.equal(tooMany.status, 400);
  });

  it('keeps a film and a series with the same catalogue id apart', async () => {
    const movie = (await search('Паром на рассвете'))[0];
    const series = (await search('Чердак'))[0];
    assert.deepEqual([movie.tmdb_id, movie.media_type, movie.kind], [101, 'movie', 'movie']);
    assert.deepEqual([series.tmdb_id, series.media_type, series.kind], [101, 'series', 'series']);
    assert.notEqual(movie.poster_path, series.poster_path);
  });
});

describe('pictures behind the image proxy', () => {
  const png = (b: Buffer) => ({ magic: b.subarray(1, 4).toString('latin1'), width: b.readUInt32BE(16) });
  const fetchImage = async (p: string) => {
    const res = await fetch(`${people.svc.origin}/zeyo-api/tmdb/image/${p}`);
    return {
      status: res.status,
      type: res.headers.get('content-type'),
      body: Buffer.from(await res.arrayBuffer()),
    };
  };

  it('serves every poster of a search as a bare path, drawn once per size, without a token', async () => {
    const hits = await search('ч', '&limit=2');
    for (const hit of hits) {
      const poster = String(hit.poster_path);
      assert.match(poster, /^\/[\w-]+\.png$/);
      assert.equal(hit.poster_url, poster);
      for (const [size, width] of [
        ['w185', 185],
        ['w300', 300],
        ['w500', 500],
      ] as const) {
        const img = await fetchImage(`${size}${poster}`);
        assert.equal(img.status, 200);
        assert.equal(img.type, 'image/png');
        assert.deepEqual(png(img.body), { magic: 'PNG', width });
      }
    }
    const cached = readdirSync(images).sort();
    assert.equal(cached.length, 6);
    assert.ok(
      cached.every((f) => /^w\d+-poster-(movie|series)-\d+\.png$/.test(f)),
      cached.join(),
    );
    // A second ask is answered from the cache with the same bytes.
    const again = await fetchImage(`w185${hits[0].poster_path}`);
    assert.deepEqual(again.body, (await fetchImage(`w185${hits[0].poster_path}`)).body);
  });

  it('answers 404 for sizes, names and ids it never handed out', async () => {
    for (const p of [
      'w780/poster-movie-101.png',
      'w185/poster-movie-999.png',
      'w185/photo-999.png',
      'w185/poster-film-101.png',
      'w185/..%2Fsecret.txt',
      'w185/poster-movie-101.svg',
    ]) {
      assert.equal((await fetchImage(p)).status, 404, p);
    }
    assert.equal((await fetchImage('w300/photo-501.png')).status, 200);
  });
});

describe('registering films', () => {
  it('takes the title and poster from the catalogue, refuses unknown ids, and gives two users one film', async () => {
    const forged = {
      tmdb_id: 102,
      title: 'Переименовано',
      release_year: 1900,
      poster_path: 'https://evil.example/x.jpg',
      media_type: 'movie',
    };
    const first = await people.call('demo-mark', 'POST', 'films', forged);
    assert.equal(first.status, 200, first.text);
    assert.deepEqual(
      [first.json.title, first.json.release_year, first.json.poster_url],
      ['Маяк на краю карты', 2009, '/poster-movie-102.png'],
    );
    const second = await people.call('demo-liza', 'POST', 'films', { tmdb_id: 102, title: 'Маяк' });
    assert.equal(second.json.id, first.json.id);
    // The same number as a series is another title altogether.
    const series = await people.call('demo-liza', 'POST', 'films', { tmdb_id: 102, media_type: 'series' });
    assert.equal(series.json.title, 'Общежитие №5');
    assert.notEqual(series.json.id, first.json.id);

    const hit = (await search('Маяк на краю')).find((h) => h.tmdb_id === 102);
    assert.equal(hit?.film_id, first.json.id);
    const film = await people.call('demo-timur', 'GET', `films/${first.json.id}`);
    assert.equal(film.json.title, 'Маяк на краю карты');

    for (const [body, status] of [
      [{ tmdb_id: 999999, title: 'Нет такого' }, 404],
      [{ tmdb_id: 101, media_type: 'anime' }, 400],
      [{ tmdb_id: '101' }, 400],
      [{ title: 'Без номера' }, 400],
    ] as const) {
      const res = await people.call('demo-mark', 'POST', 'films', body);
      assert.equal(res.status, status, JSON.stringify(body));
    }
  });

  it('two users registering one hit at once get the same film', async () => {
    const [a, b] = await Promise.all([
      people.call('demo-mark', 'POST', 'films', { tmdb_id: 203, media_type: 'series' }),
      people.call('demo-liza', 'POST', 'films', { tmdb_id: 203, media_type: 'series' }),
    ]);
    assert.equal(a.json.id, b.json.id);
    assert.equal(a.json.title, 'Сказки старого моста');
  });
});

describe('ratings', () => {
  it('keeps one rating per user and film, trims the review and refuses what is out of range', async () => {
    const film = (await people.call('demo-mark', 'POST', 'films', { tmdb_id: 104 })).json;
    const first = await people.call('demo-mark', 'POST', 'ratings', {
      film_id: film.id,
      score: 6,
      review: '  Смешно  ',
      is_spoiler: true,
    });
    assert.equal(first.status, 200, first.text);
    assert.deepEqual(
      [first.json.score, first.json.review, first.json.is_spoiler, first.json.film],
      [
        6,
        'Смешно',
        true,
        { id: film.id, title: 'Ёлочный базар', release_year: 2021, poster_url: '/poster-movie-104.png' },
      ],
    );
    const again = await people.call('demo-mark', 'POST', 'ratings', {
      film_id: film.id,
      score: 9,
      review: '   ',
    });
    assert.deepEqual(
      [again.json.id, again.json.score, again.json.review, again.json.is_spoiler],
      [first.json.id, 9, null, false],
    );
    const other = await people.call('demo-liza', 'POST', 'ratings', { film_id: film.id, score: 2 });
    assert.notEqual(other.json.id, first.json.id);

    for (const [body, status] of [
      [{ film_id: film.id, score: 11 }, 400],
      [{ film_id: film.id, score: 0 }, 400],
      [{ film_id: film.id, score: 5.5 }, 400],
      [{ film_id: '999999', score: 5 }, 404],
      [{ film_id: film.id, score: 5, review: 'я'.repeat(2001) }, 400],
    ] as const) {
      const res = await people.call('demo-mark', 'POST', 'ratings', body);
      assert.equal(res.status, status, JSON.stringify(body).slice(0, 80));
    }
    const anonymous = await call('POST', api(people.svc, 'ratings'), {
      body: { film_id: film.id, score: 5 },
    });
    assert.equal(anonymous.status, 401);
  });
});

describe("a room's film", () => {
  it('is set by the host with a film of the catalogue and announced to the room', async () => {
    const code = await people.room('FILMSET', {
      participant_ids: ['demo-mark'],
      video: { title: 'Домашнее видео', source_value: 'https://example.org/v.mp4' },
    });
    const film = (await people.call('demo-mark', 'POST', 'films', { tmdb_id: 105 })).json;
    const mark = people.socket(code, 'demo-mark');
    await mark.hello();
    await settle(mark);
    mark.drain();

    assert.equal(
      (await people.call('demo-mark', 'PUT', `rooms/${code}/current-film`, { film_id: film.id })).status,
      403,
    );
    assert.equal(
      (await people.call('demo-anya', 'PUT', `rooms/${code}/current-film`, { film_id: '999999' })).status,
      404,
    );
    const set = await people.call('demo-anya', 'PUT', `rooms/${code}/current-film`, { film_id: film.id });
    assert.equal(set.status, 200, set.text);
    assert.deepEqual(
      [set.json.film.title, set.json.film.poster_url, set.json.match_source],
      ['Последний звонок на Луну', '/poster-movie-105.png', 'manual'],
    );
    await mark.next('ROOM_CURRENT_FILM_CHANGED');
    const seen = await people.call('demo-mark', 'GET', `rooms/${code}/current-film`);
    assert.deepEqual([seen.json.film.id, seen.json.media_id], [film.id, set.json.media_id]);
    mark.close();
  });

  it("is matched by the video's title after a while, announced, and a person's choice wins", async () => {
    assert.equal((await control(people.svc, 'catalogue/match-delay', { ms: 300 }, 'PUT')).status, 204);
    const code = await people.room('FILMAUTO', {
      participant_ids: ['demo-mark'],
      video: { title: 'Чердак (2020) — 2 сезон 3 серия', source_value: 'https://example.org/attic.mp4' },
    });
    const mark = people.socket(code, 'demo-mark');
    await mark.hello();
    await settle(mark);
    mark.drain();
    const early = await people.call('demo-mark', 'GET', `rooms/${code}/current-film`);
    assert.deepEqual([early.json.film, early.json.match_source], [null, null]);
    await mark.next('ROOM_CURRENT_FILM_CHANGED', 3000);
    const later = await people.call('demo-mark', 'GET', `rooms/${code}/current-film`);
    assert.deepEqual(
      [later.json.film?.title, later.json.season_number, later.json.episode_number],
      ['Чердак', 2, 3],
    );
    assert.notEqual(later.json.match_source, 'manual');

    const unbound = await people.call('demo-anya', 'PUT', `rooms/${code}/current-film`, { film_id: null });
    assert.deepEqual([unbound.json.film, unbound.json.match_source], [null, 'manual']);
    mark.close();
    await control(people.svc, 'catalogue/match-delay', { ms: 4000 }, 'PUT');
  });

  it('stays without a film when the title names none', async () => {
    await control(people.svc, 'catalogue/match-delay', { ms: 0 }, 'PUT');
    const code = await people.room('FILMNONE', {
      video: { title: 'Чердачный ремонт своими руками', source_value: 'https://example.org/r.mp4' },
    });
    await people.call('demo-anya', 'GET', `rooms/${code}/current-film`);
    const res = await people.call('demo-anya', 'GET', `rooms/${code}/current-film`);
    assert.deepEqual([res.json.film, res.json.match_source], [null, null]);
    await control(people.svc, 'catalogue/match-delay', { ms: 4000 }, 'PUT');
  });
});
