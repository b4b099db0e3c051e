import type { Db } from '../db/index.ts';
import type { MediaType } from './titles.ts';

// All the catalogue's SQL: films made of catalogue entries, ratings, and the matches of room videos.

export interface FilmRow {
  id: number;
  media_type: MediaType;
  tmdb_id: number;
  created_at: string;
}

/** The film of a catalogue entry, made on first use; the same one for everybody after that. */
export function registerFilm(db: Db, mediaType: MediaType, tmdbId: number, at: Date): FilmRow {
  db.prepare(
    `INSERT INTO films (media_type, tmdb_id, created_at) VALUES (?, ?, ?)
     ON CONFLICT (media_type, tmdb_id) DO NOTHING`,
  ).run(mediaType, tmdbId, at.toISOString());
  return db
    .prepare('SELECT * FROM films WHERE media_type = ? AND tmdb_id = ?')
    .get(mediaType, tmdbId) as FilmRow;
}

/** A film by the service's id (the text form of its number); null when there is none. */
export function filmById(db: Db, id: string | number): FilmRow | null {
  const n = typeof id === 'number' ? id : /^[1-9]\d{0,15}$/.test(id) ? Number(id) : NaN;
  if (!Number.isSafeInteger(n)) return null;
  return (db.prepare('SELECT * FROM films WHERE id = ?').get(n) as FilmRow | undefined) ?? null;
}

/** Service ids of the films already made, by `media_type:tmdb_id`. */
export function filmIdsByKey(db: Db): Map<string, number> {
  const rows = db.prepare('SELECT id, media_type, tmdb_id FROM films').all() as FilmRow[];
  return new Map(rows.map((r) => [`${r.media_type}:${r.tmdb_id}`, r.id]));
}

export interface RatingRow {
  id: number;
  user_id: string;
  film_id: number;
  score: number;
  review: string | null;
  is_spoiler: number;
  created_at: string;
}

/** Saves a user's rating of a film, replacing an earlier one (which keeps its id). */
export function saveRating(
  db: Db,
  r: { user_id: string; film_id: number; score: number; review: string | null; is_spoiler: boolean },
  at: Date,
): RatingRow {
  db.prepare(
    `INSERT INTO film_ratings (user_id, film_id, score, review, is_spoiler, created_at) VALUES (?, ?, ?, ?, ?, ?)
     ON CONFLICT (user_id, film_id) DO UPDATE SET score = excluded.score, review = excluded.review,
       is_spoiler = excluded.is_spoiler, created_at = excluded.created_at`,
  ).run(r.user_id, r.film_id, r.score, r.review, r.is_spoiler ? 1 : 0, at.toISOString());
  return userRating(db, r.user_id, r.film_id)!;
}

/** Who wrote a rating; null when there is no such rating. */
export function ratingAuthor(db: Db, id: string): string | null {
  if (!/^\d{1,15}$/.test(id)) return null;
  return (
    (
      db.prepare('SELECT user_id FROM film_ratings WHERE id = ?').get(Number(id)) as
        { user_id: string } | undefined
    )?.user_id ?? null
  );
}

/** Takes away every rating of a user; answers how many went. */
export function deleteRatingsOf(db: Db, userId: string): number {
  return db.prepare('DELETE FROM film_ratings WHERE user_id = ?').run(userId).changes;
}

export function userRating(db: Db, userId: string, filmId: number): RatingRow | null {
  return (
    (db.prepare('SELECT * FROM film_ratings WHERE user_id = ? AND film_id = ?').get(userId, filmId) as
      RatingRow | undefined) ?? null
  );
}

export interface MatchRow {
  room_code: string;
  media_id: string;
  asked_at: string;
  done: number;
  film_id: string | null;
  season_number: number | null;
  episode_number: number | null;
}

export function matchRow(db: Db, code: string, mediaId: string): MatchRow | null {
  return (
    (db.prepare('SELECT * FROM room_film_matches WHERE room_code = ? AND media_id = ?').get(code, mediaId) as
      MatchRow | undefined) ?? null
  );
}

/** Notes the first time a room's video is asked about; answers whether this was that first time. */
export function noteAsked(db: Db, code: string, mediaId: string, at: Date): boolean {
  return (
    db
      .prepare(
        `INSERT INTO room_film_matches (room_code, media_id, asked_at) VALUES (?, ?, ?)
         ON CONFLICT (room_code, media_id) DO NOTHING`,
      )
      .run(code, mediaId, at.toISOString()).changes === 1
  );
}

export function saveMatch(
  db: Db,
  code: string,
  mediaId: string,
  found: { film_id: string; season_number: number | null; episode_number: number | null } | null,
): void {
  db.prepare(
    `UPDATE room_film_matches SET done = 1, film_id = ?, season_number = ?, episode_number = ?
     WHERE room_code = ? AND media_id = ?`,
  ).run(found?.film_id ?? null, found?.season_number ?? null, found?.episode_number ?? null, code, mediaId);
}

/** Records a user's answer whether they watched a film. */
export function saveWatched(db: Db, userId: string, filmId: number, watched: boolean, at: Date): void {
  db.prepare(
    `INSERT INTO film_watched (user_id, film_id, watched, updated_at) VALUES (?, ?, ?, ?)
     ON CONFLICT (user_id, film_id) DO UPDATE SET watched = excluded.watched, updated_at = excluded.updated_at`,
  ).run(userId, filmId, watched ? 1 : 0, at.toISOString());
}

/** The user's answer for a film, or null when they never gave one. */
export function watchedMark(db: Db, userId: string, filmId: number): boolean | null {
  const row = db
    .prepare('SELECT watched FROM film_watched WHERE user_id = ? AND film_id = ?')
    .get(userId, filmId) as { watched: number } | undefined;
  return row ? row.watched === 1 : null;
}
