// Schema history. Append new steps at the end; never edit a step that has shipped,
// since existing data files have already run it.
export const migrations: string[] = [
  `
  CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);

  CREATE TABLE users (
    id TEXT PRIMARY KEY,
    name TEXT,
    username TEXT,
    email TEXT,
    birth_date TEXT,
    avatar_id TEXT,
    profile_completed INTEGER NOT NULL DEFAULT 0,
    dissemination_consent INTEGER NOT NULL DEFAULT 0,
    banned INTEGER NOT NULL DEFAULT 0,
    banned_until TEXT,
    is_demo INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
  );
  CREATE UNIQUE INDEX users_username ON users(username) WHERE username IS NOT NULL;
  CREATE UNIQUE INDEX users_email ON users(email) WHERE email IS NOT NULL;

  CREATE TABLE avatars (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    content_type TEXT NOT NULL,
    data BLOB NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE INDEX avatars_user ON avatars(user_id);

  CREATE TABLE access_tokens (
    token_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL,
    expires_at TEXT NOT NULL
  );
  CREATE INDEX access_tokens_user ON access_tokens(user_id);

  CREATE TABLE sign_in_flows (
    id_hash TEXT PRIMARY KEY,
    provider TEXT NOT NULL,
    challenge TEXT NOT NULL,
    return_url TEXT,
    created_at TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    finished_at TEXT
  );

  CREATE TABLE sign_in_tickets (
    ticket_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    challenge TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    used_at TEXT
  );

  CREATE TABLE rooms (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    host_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    is_locked INTEGER NOT NULL DEFAULT 0,
    is_public INTEGER NOT NULL DEFAULT 1,
    media_title TEXT,
    thumbnail_url TEXT,
    created_at TEXT NOT NULL
  );

  CREATE TABLE room_participants (
    room_code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    joined_at TEXT NOT NULL,
    PRIMARY KEY (room_code, user_id)
  );

  CREATE TABLE meetings (
    id TEXT PRIMARY KEY,
    room_code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE,
    created_by TEXT REFERENCES users(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL,
    expires_at TEXT
  );

  CREATE TABLE invite_joins (
    id INTEGER PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    room_code TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  `,
  `
  ALTER TABLE rooms ADD COLUMN description TEXT;
  ALTER TABLE rooms ADD COLUMN video_url TEXT;
  ALTER TABLE rooms ADD COLUMN playback_source TEXT NOT NULL DEFAULT 'direct';
  ALTER TABLE room_participants ADD COLUMN display_name TEXT;
  ALTER TABLE room_participants ADD COLUMN can_seek INTEGER NOT NULL DEFAULT 1;
  ALTER TABLE room_participants ADD COLUMN can_pause INTEGER NOT NULL DEFAULT 1;
  ALTER TABLE room_participants ADD COLUMN can_change_video INTEGER NOT NULL DEFAULT 0;

  CREATE TABLE room_playback (
    room_code TEXT PRIMARY KEY REFERENCES rooms(code) ON DELETE CASCADE,
    seq INTEGER NOT NULL DEFAULT 0,
    media_epoch INTEGER NOT NULL DEFAULT 0,
    is_playing INTEGER NOT NULL DEFAULT 0,
    anchor_position_ms INTEGER NOT NULL DEFAULT 0,
    anchor_updated_at_ms INTEGER NOT NULL,
    playback_rate REAL NOT NULL DEFAULT 1,
    last_event_id TEXT
  );

  CREATE TABLE room_messages (
    id TEXT PRIMARY KEY,
    room_code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE,
    user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    display_name TEXT,
    text TEXT NOT NULL,
    type TEXT NOT NULL,
    created_at TEXT NOT NULL
  );
  CREATE INDEX room_messages_room ON room_messages(room_code, created_at);

  CREATE TABLE room_queue (
    id TEXT PRIMARY KEY,
    room_code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    is_current INTEGER NOT NULL DEFAULT 0,
    title TEXT NOT NULL,
    source_type TEXT NOT NULL,
    source_value TEXT NOT NULL,
    thumbnail_url TEXT
  );
  CREATE INDEX room_queue_room ON room_queue(room_code, position);
  `,
  `
  ALTER TABLE room_messages ADD COLUMN wire_payload TEXT;
  ALTER TABLE room_messages ADD COLUMN reply_to_id TEXT;
  ALTER TABLE room_queue ADD COLUMN duration_ms INTEGER;

  CREATE TABLE room_bans (
    room_code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    banned_by TEXT REFERENCES users(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL,
    PRIMARY KEY (room_code, user_id)
  );

  -- Playback changes already applied, by the id their sender gave them (a bounded window per room);
  -- supersedes room_playback.last_event_id, which remembered only the last one.
  CREATE TABLE room_playback_events (
    room_code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE,
    event_id TEXT NOT NULL,
    seq INTEGER NOT NULL,
    PRIMARY KEY (room_code, event_id)
  );
  CREATE INDEX room_playback_events_seq ON room_playback_events(room_code, seq);
  INSERT INTO room_playback_events (room_code, event_id, seq)
    SELECT room_code, last_event_id, seq FROM room_playback WHERE last_event_id IS NOT NULL;

  -- The film a person bound to a room's video (film_id NULL: "not a film").
  CREATE TABLE room_films (
    room_code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE,
    media_id TEXT NOT NULL,
    film_id TEXT,
    set_by TEXT REFERENCES users(id) ON DELETE SET NULL,
    set_at TEXT NOT NULL,
    PRIMARY KEY (room_code, media_id)
  );

  CREATE TABLE user_blocks (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    blocked_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL,
    PRIMARY KEY (user_id, blocked_id)
  );

  CREATE TABLE reports (
    id INTEGER PRIMARY KEY,
    reporter_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    target_type TEXT NOT NULL,
    target_id TEXT NOT NULL,
    context_id TEXT,
    reason TEXT,
    created_at TEXT NOT NULL,
    UNIQUE (reporter_id, target_type, target_id)
  );

  -- A room's video is the current item of its playlist; rooms that had only a link get it as one.
  INSERT INTO room_queue (id, room_code, position, is_current, title, source_type, source_value, thumbnail_url)
    SELECT lower(hex(randomblob(16))), code, 0, 1, COALESCE(media_title, ''), 'direct_url', video_url, thumbnail_url
    FROM rooms r
    WHERE video_url IS NOT NULL AND NOT EXISTS (SELECT 1 FROM room_queue q WHERE q.room_code = r.code);
  `,
  `
  -- Catalogue entries the service has made films of: one film per (media type, catalogue id), whose
  -- titles and pictures always come from the catalogue.
  CREATE TABLE films (
    id INTEGER PRIMARY KEY,
    media_type TEXT NOT NULL CHECK (media_type IN ('movie', 'series')),
    tmdb_id INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    UNIQUE (media_type, tmdb_id)
  );

  -- One rating per user and film; a second one replaces the first.
  CREATE TABLE film_ratings (
    id INTEGER PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    film_id INTEGER NOT NULL REFERENCES films(id) ON DELETE CASCADE,
    score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 10),
    review TEXT,
    is_spoiler INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    UNIQUE (user_id, film_id)
  );

  -- The service's own matching of a room's video to a film: when it was first asked about, and what
  -- it found once the matching ran (done = 1; film_id NULL when nothing matched).
  CREATE TABLE room_film_matches (
    room_code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE,
    media_id TEXT NOT NULL,
    asked_at TEXT NOT NULL,
    done INTEGER NOT NULL DEFAULT 0,
    film_id TEXT,
    season_number INTEGER,
    episode_number INTEGER,
    PRIMARY KEY (room_code, media_id)
  );
  `,
  `
  -- A user's own answer whether they watched a film (the latest answer wins).
  CREATE TABLE film_watched (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    film_id INTEGER NOT NULL REFERENCES films(id) ON DELETE CASCADE,
    watched INTEGER NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (user_id, film_id)
  );

  -- A user's evening in a room: from the first playing they saw there on, while they keep coming
  -- back. The room's name is copied, so the evening outlives the room.
  CREATE TABLE evenings (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    room_code TEXT NOT NULL,
    room_name TEXT NOT NULL,
    started_at TEXT NOT NULL,
    last_seen_at TEXT NOT NULL,
    watched_ms INTEGER NOT NULL DEFAULT 0,
    companions TEXT NOT NULL DEFAULT '[]',
    titles TEXT NOT NULL DEFAULT '[]'
  );
  CREATE INDEX evenings_user ON evenings(user_id, started_at);
  `,
  `
  -- One relation per pair of people, whichever of them asked: pending until the other accepts.
  CREATE TABLE friendships (
    id TEXT PRIMARY KEY,
    requester_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    addressee_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    pair_key TEXT NOT NULL UNIQUE,
    status TEXT NOT NULL CHECK (status IN ('pending', 'accepted')),
    created_at TEXT NOT NULL,
    accepted_at TEXT
  );
  CREATE INDEX friendships_requester ON friendships(requester_id);
  CREATE INDEX friendships_addressee ON friendships(addressee_id);

  -- A user's watch mood: what and when they want to watch, until it goes out by itself.
  CREATE TABLE watch_moods (
    user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    genre TEXT NOT NULL,
    time_of_day TEXT NOT NULL,
    tz_offset_minutes INTEGER NOT NULL,
    text TEXT NOT NULL,
    room_code TEXT,
    created_at TEXT NOT NULL,
    expires_at TEXT NOT NULL
  );

  -- Who may do what with a user; a user without a row has the defaults.
  CREATE TABLE user_privacy (
    user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    privacy_dm TEXT NOT NULL DEFAULT 'all',
    privacy_invite TEXT NOT NULL DEFAULT 'all',
    privacy_now_watching TEXT NOT NULL DEFAULT 'friends',
    content_prefs TEXT NOT NULL DEFAULT '[]',
    show_activity INTEGER NOT NULL DEFAULT 1,
    show_friends INTEGER NOT NULL DEFAULT 1,
    show_hours INTEGER NOT NULL DEFAULT 1,
    show_taste INTEGER NOT NULL DEFAULT 1
  );

  CREATE TABLE notifications (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    actor_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    target_type TEXT,
    target_id TEXT,
    preview_text TEXT,
    is_read INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
  );
  CREATE INDEX notifications_user ON notifications(user_id, created_at);
  CREATE INDEX user_blocks_blocked ON user_blocks(blocked_id);
  `,
];
