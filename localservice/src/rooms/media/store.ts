import { randomUUID } from 'node:crypto';
import type { Db } from '../../db/index.ts';
import {
  detectSourceType,
  EVENT_WINDOW,
  linkFor,
  playbackSourceOf,
  type PlaybackState,
  type SourceType,
} from './rules.ts';
import type { RoomRow } from '../types.ts';

// A room's playback state, its playlist (whose current item is the room's video) and the film bound
// to a video.

interface PlaybackRow {
  seq: number;
  media_epoch: number;
  is_playing: number;
  anchor_position_ms: number;
  anchor_updated_at_ms: number;
  playback_rate: number;
}

/** The room's playback, made on first use: paused at the start of the current video. */
export function playbackState(db: Db, code: string, nowMs: number): PlaybackState {
  db.prepare('INSERT OR IGNORE INTO room_playback (room_code, anchor_updated_at_ms) VALUES (?, ?)').run(
    code,
    nowMs,
  );
  const row = db
    .prepare(
      `SELECT seq, media_epoch, is_playing, anchor_position_ms, anchor_updated_at_ms, playback_rate
       FROM room_playback WHERE room_code = ?`,
    )
    .get(code) as PlaybackRow;
  return { ...row, is_playing: row.is_playing === 1 };
}

export function eventApplied(db: Db, code: string, eventId: string): boolean {
  return (
    db
      .prepare('SELECT 1 FROM room_playback_events WHERE room_code = ? AND event_id = ?')
      .get(code, eventId) !== undefined
  );
}

export interface NextState {
  is_playing: boolean;
  anchor_position_ms: number;
  anchor_updated_at_ms: number;
}

/** Stores an accepted change as the next numbered state, remembering its event id for a while. */
export function savePlayback(db: Db, code: string, next: NextState, eventId: string | null): void {
  db.transaction(() => {
    const { seq } = db
      .prepare(
        `UPDATE room_playback SET seq = seq + 1, is_playing = ?, anchor_position_ms = ?, anchor_updated_at_ms = ?
         WHERE room_code = ? RETURNING seq`,
      )
      .get(+next.is_playing, next.anchor_position_ms, next.anchor_updated_at_ms, code) as { seq: number };
    if (eventId === null) return;
    db.prepare('INSERT OR IGNORE INTO room_playback_events (room_code, event_id, seq) VALUES (?, ?, ?)').run(
      code,
      eventId,
      seq,
    );
    db.prepare(
      `DELETE FROM room_playback_events WHERE room_code = ? AND seq <= (
         SELECT seq FROM room_playback_events WHERE room_code = ? ORDER BY seq DESC LIMIT 1 OFFSET ?)`,
    ).run(code, code, EVENT_WINDOW);
  })();
}

export interface QueueRow {
  id: string;
  position: number;
  is_current: number;
  title: string;
  source_type: SourceType;
  source_value: string;
  thumbnail_url: string | null;
  duration_ms: number | null;
}

export function queueRows(db: Db, code: string): QueueRow[] {
  return db
    .prepare('SELECT * FROM room_queue WHERE room_code = ? ORDER BY position, id')
    .all(code) as QueueRow[];
}

export function queueItem(db: Db, code: string, id: string): QueueRow | null {
  return (
    (db.prepare('SELECT * FROM room_queue WHERE room_code = ? AND id = ?').get(code, id) as
      QueueRow | undefined) ?? null
  );
}

export function currentItem(db: Db, code: string): QueueRow | null {
  return (
    (db.prepare('SELECT * FROM room_queue WHERE room_code = ? AND is_current = 1').get(code) as
      QueueRow | undefined) ?? null
  );
}

export interface NewItem {
  title: string;
  source_type: SourceType;
  source_value: string;
  thumbnail_url: string | null;
}

/** Puts an item at the end of the playlist; answers its id. */
export function addQueueItem(db: Db, code: string, item: NewItem): string {
  const id = randomUUID();
  db.prepare(
    `INSERT INTO room_queue (id, room_code, position, title, source_type, source_value, thumbnail_url)
     VALUES (?, ?, (SELECT COALESCE(MAX(position), -1) + 1 FROM room_queue WHERE room_code = ?), ?, ?, ?, ?)`,
  ).run(id, code, code, item.title, item.source_type, item.source_value, item.thumbnail_url);
  return id;
}

/** Numbers the playlist 0, 1, 2… in the given order. */
export function setQueueOrder(db: Db, code: string, ids: readonly string[]): void {
  const place = db.prepare('UPDATE room_queue SET position = ? WHERE room_code = ? AND id = ?');
  db.transaction(() => ids.forEach((id, i) => place.run(i, code, id)))();
}

export function removeQueueItem(db: Db, code: string, id: string): void {
  db.transaction(() => {
    db.prepare('DELETE FROM room_queue WHERE room_code = ? AND id = ?').run(code, id);
    setQueueOrder(
      db,
      code,
      queueRows(db, code).map((r) => r.id),
    );
  })();
}

export function clearQueue(db: Db, code: string): void {
  db.prepare('DELETE FROM room_queue WHERE room_code = ?').run(code);
}

/**
 * Marks an item (or nothing) as the room's video, without touching its playback: for a room nobody
 * watches yet. The room row mirrors the video's link, title and picture for lists and invitations.
 */
export function setCurrent(db: Db, code: string, itemId: string | null): void {
  db.transaction(() => {
    db.prepare('UPDATE room_queue SET is_current = (id = ?) WHERE room_code = ?').run(itemId, code);
    const item = itemId === null ? null : queueItem(db, code, itemId);
    db.prepare(
      `UPDATE rooms SET video_url = ?, media_title = ?, thumbnail_url = ?, playback_source = ? WHERE code = ?`,
    ).run(
      item?.source_value ?? null,
      item?.title ?? null,
      item?.thumbnail_url ?? null,
      playbackSourceOf(item?.source_type ?? 'direct_url'),
      code,
    );
  })();
}

/** Makes an item (or nothing) the room's video: a new media epoch and state, at its start. */
export function switchMedia(
  db: Db,
  code: string,
  itemId: string | null,
  playing: boolean,
  nowMs: number,
): void {
  db.transaction(() => {
    setCurrent(db, code, itemId);
    playbackState(db, code, nowMs);
    db.prepare(
      `UPDATE room_playback SET seq = seq + 1, media_epoch = media_epoch + 1, is_playing = ?,
         anchor_position_ms = 0, anchor_updated_at_ms = ? WHERE room_code = ?`,
    ).run(+(playing && itemId !== null), nowMs, code);
  })();
}

/** A new room's first video, from the link its host gave: the playlist's one item and the room's video. */
export function startPlaylist(
  db: Db,
  code: string,
  link: URL,
  title: string,
  thumbnail: string | null,
): void {
  const item = addQueueItem(db, code, {
    title,
    source_type: detectSourceType(link),
    source_value: link.href,
    thumbnail_url: thumbnail,
  });
  setCurrent(db, code, item);
}

/**
 * Puts a new playlist in place of the old one (test set-ups); its first item, when given, becomes the
 * room's video. A room people may be watching gets it as it would by any other way.
 */
export function replacePlaylist(
  db: Db,
  code: string,
  video: NewItem | null,
  rest: readonly NewItem[],
  watched: boolean,
  nowMs: number,
): void {
  db.transaction(() => {
    clearQueue(db, code);
    const current = video ? addQueueItem(db, code, video) : null;
    for (const item of rest) addQueueItem(db, code, item);
    if (watched) switchMedia(db, code, current, false, nowMs);
    else setCurrent(db, code, current);
  })();
}

/** Records a video's length; the longest report wins, so no client can cut a video short. */
export function recordDuration(db: Db, code: string, itemId: string, durationMs: number): void {
  db.prepare(
    `UPDATE room_queue SET duration_ms = MAX(COALESCE(duration_ms, 0), ?) WHERE room_code = ? AND id = ?`,
  ).run(durationMs, code, itemId);
}

/** Whether a person has said which film a video is (`film_id` null: "not a film"). */
export function filmBinding(db: Db, code: string, mediaId: string): { film_id: string | null } | null {
  return (
    (db.prepare('SELECT film_id FROM room_films WHERE room_code = ? AND media_id = ?').get(code, mediaId) as
      { film_id: string | null } | undefined) ?? null
  );
}

export function bindFilm(
  db: Db,
  code: string,
  mediaId: string,
  filmId: string | null,
  by: string,
  at: Date,
): void {
  db.prepare(
    `INSERT INTO room_films (room_code, media_id, film_id, set_by, set_at) VALUES (?, ?, ?, ?, ?)
     ON CONFLICT(room_code, media_id) DO UPDATE SET film_id = excluded.film_id, set_by = excluded.set_by,
       set_at = excluded.set_at`,
  ).run(code, mediaId, filmId, by, at.toISOString());
}

// Records as clients read them.

export const mediaJson = (r: QueueRow, origin: string) => ({
  id: r.id,
  source_type: r.source_type,
  source_value: linkFor(r.source_value, origin),
  title: r.title,
  thumbnail_url: r.thumbnail_url,
});

export const queueJson = (db: Db, code: string, origin: string) =>
  queueRows(db, code).map((r) => ({
    id: r.id,
    position: r.position,
    is_current: r.is_current === 1,
    media: {
      title: r.title,
      source_type: r.source_type,
      source_value: linkFor(r.source_value, origin),
      thumbnail_url: r.thumbnail_url,
    },
  }));

export type QueueJson = ReturnType<typeof queueJson>;

export function playbackJson(state: PlaybackState, room: RoomRow, origin: string) {
  return {
    seq: state.seq,
    media_epoch: state.media_epoch,
    is_playing: state.is_playing,
    anchor_position_ms: state.anchor_position_ms,
    anchor_updated_at_ms: state.anchor_updated_at_ms,
    playback_rate: state.playback_rate,
    video_url: room.video_url === null ? null : linkFor(room.video_url, origin),
  };
}

export type PlaybackJson = ReturnType<typeof playbackJson>;

/** Rooms whose current video has a known length: the ones that may move on by themselves. */
export function roomsWithKnownEnd(db: Db): string[] {
  return (
    db.prepare('SELECT room_code FROM room_queue WHERE is_current = 1 AND duration_ms IS NOT NULL').all() as {
      room_code: string;
    }[]
  ).map((r) => r.room_code);
}
