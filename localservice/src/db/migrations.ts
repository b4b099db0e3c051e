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
];
