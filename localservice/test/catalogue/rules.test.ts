// Pure catalogue rules: matching a video title to a film, and the catalogue's own data.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { drawPicture } from '../../src/catalogue/pictures.ts';
import { PERSONS } from '../../src/catalogue/persons.ts';
import { personJson } from '../../src/catalogue/records.ts';
import { matchVideoTitle, pictureOf } from '../../src/catalogue/rules.ts';
import { TITLES, titleKey } from '../../src/catalogue/titles.ts';

describe('matching a video title to a film', () => {
  it('finds the longest whole-word title, with the year agreeing and series preferred for episodes', () => {
    const cases: [string | null, string | null, number | null, number | null][] = [
      ['Паром на рассвете (2014) смотреть онлайн', 'Паром на рассвете', null, null],
      ['DAWN FERRY 1080p', 'Паром на рассвете', null, null],
      ['Паром на рассвете (2001)', null, null, null],
      ['Чердак — 2 сезон 3 серия', 'Чердак', 2, 3],
      ['The Attic S03E07', 'Чердак', 3, 7],
      ['Тайны Елкино, серия 4', 'Тайны Ёлкино', null, 4],
      ['Чердачный ремонт', null, null, null],
      ['Сто лун Харуки', 'Сто лун Харуки', null, null],
      ['', null, null, null],
      [null, null, null, null],
    ];
    for (const [video, title, season, episode] of cases) {
      const m = matchVideoTitle(video);
      assert.deepEqual(
        [m?.title.title ?? null, m?.season_number ?? null, m?.episode_number ?? null],
        [title, season, episode],
        String(video),
      );
    }
  });
});

describe('the catalogue itself', () => {
  it('has titles of every kind, each known once by media type and id, with a picture for each', () => {
    assert.ok(TITLES.length >= 40);
    const keys = new Set(TITLES.map((t) => titleKey(t.media_type, t.tmdb_id)));
    assert.equal(keys.size, TITLES.length);
    assert.ok(
      TITLES.some((a) => TITLES.some((b) => a.tmdb_id === b.tmdb_id && a.media_type !== b.media_type)),
    );
    assert.deepEqual([...new Set(TITLES.map((t) => t.kind))].sort(), [
      'animated_series',
      'anime',
      'cartoon',
      'movie',
      'series',
    ]);
    for (const t of TITLES) {
      for (const kind of ['poster', 'backdrop'] as const) {
        const svg = drawPicture({ kind, media_type: t.media_type, tmdb_id: t.tmdb_id });
        assert.ok(svg?.startsWith('<svg'), `${kind} of ${t.title}`);
      }
    }
    assert.equal(PERSONS.length, 12);
    for (const p of PERSONS) {
      assert.ok(personJson(p).credits.length > 0, `${p.name} has films`);
      assert.ok(drawPicture({ kind: 'photo', person_id: p.id })?.startsWith('<svg'));
    }
  });

  it('reads only the picture names it hands out', () => {
    assert.deepEqual(pictureOf('poster-series-101.png'), {
      kind: 'poster',
      media_type: 'series',
      tmdb_id: 101,
    });
    assert.deepEqual(pictureOf('photo-501.png'), { kind: 'photo', person_id: 501 });
    for (const bad of [
      'poster-movie-0101.png',
      '../poster-movie-1.png',
      'poster-movie-1.png.svg',
      'photo-.png',
      '',
    ]) {
      assert.equal(pictureOf(bad), null, bad);
    }
  });
});
