import { randomUUID } from 'node:crypto';
import type { Db } from './db/index.ts';
import { moodExpiry, moodText, type MoodGenre, type MoodTime } from './friends/rules.ts';
import { addFriendship, friendshipBetween, liveMood, setMood } from './friends/store.ts';
import { addNotification } from './notifications/store.ts';
import { addMessage, recentMessages } from './rooms/chat/store.ts';
import { addQueueItem, currentItem, playbackState, savePlayback, setCurrent } from './rooms/media/store.ts';
import { findRoom } from './rooms/room/store.ts';

// A small demo world so a newcomer has someone to watch with. Each step runs once per data file:
// accounts deleted later stay deleted.

const SEED_VERSION = '4';

export interface DemoUser {
  id: string;
  name: string;
  username: string;
  email: string;
  birth_date: string;
  palette: [string, string, string, string]; // background from, background to, hair, shirt
  hair: 'bob' | 'short' | 'long' | 'curly';
}

export const DEMO_USERS: DemoUser[] = [
  {
    id: 'demo-anya',
    name: 'Аня',
    username: 'anya',
    email: 'anya@demo.kinolad.local',
    birth_date: '1998-04-12',
    palette: ['#ff7a9c', '#8a5bff', '#4a2b1e', '#ffd166'],
    hair: 'bob',
  },
  {
    id: 'demo-mark',
    name: 'Марк',
    username: 'mark',
    email: 'mark@demo.kinolad.local',
    birth_date: '1995-09-30',
    palette: ['#3ec7ff', '#3d5afe', '#2b2b2b', '#ff8a5c'],
    hair: 'short',
  },
  {
    id: 'demo-liza',
    name: 'Лиза',
    username: 'liza',
    email: 'liza@demo.kinolad.local',
    birth_date: '2001-01-21',
    palette: ['#ffb86b', '#ff5a7a', '#c0532b', '#6ee7b7'],
    hair: 'long',
  },
  {
    id: 'demo-timur',
    name: 'Тимур',
    username: 'timur',
    email: 'timur@demo.kinolad.local',
    birth_date: '1993-06-05',
    palette: ['#6ee7b7', '#0ea5a4', '#1b1b2f', '#a78bfa'],
    hair: 'curly',
  },
  {
    id: 'demo-vika',
    name: 'Вика',
    username: 'vika',
    email: 'vika@demo.kinolad.local',
    birth_date: '1999-11-02',
    palette: ['#a78bfa', '#f472b6', '#3b2a1a', '#38bdf8'],
    hair: 'long',
  },
];

/**
 * Who is friends with whom in the demo world, so every demo account opens a friends section with
 * people in it: Аня has two friends (Марк sits in her demo room), a request from Тимур waiting and
 * one of her own out to Вика.
 */
const DEMO_FRIENDS: [string, string][] = [
  ['demo-anya', 'demo-mark'],
  ['demo-anya', 'demo-liza'],
  ['demo-mark', 'demo-timur'],
  ['demo-liza', 'demo-vika'],
  ['demo-timur', 'demo-vika'],
];
const DEMO_REQUESTS: [string, string][] = [
  ['demo-timur', 'demo-anya'],
  ['demo-anya', 'demo-vika'],
];

/** Moods that are always live in a demo run: Аня's friend Лиза and Марк's friend Тимур want to watch. */
const DEMO_MOODS: { user: string; genre: MoodGenre; when: MoodTime }[] = [
  { user: 'demo-liza', genre: 'comedy', when: 'evening' },
  { user: 'demo-timur', genre: 'horror', when: 'night' },
];
/** Moscow time, the demo world's clock. */
const DEMO_TZ_MINUTES = 180;

export const DEMO_ROOM = {
  code: 'VMESTE',
  name: 'Вечер кино у Ани',
  media_title: 'Демо-ролик',
  // A clip of our own media route, linked on whatever origin the service runs at.
  clip: '/zeyo-media/clip-120s.webm',
};
export const DEMO_MEETING_ID = 'demomeeting1';

const HAIR: Record<DemoUser['hair'], string> = {
  bob: '<path d="M78 118c0-40 22-64 50-64s50 24 50 64v34h-16v-40c-14-4-48-4-68 0v40H78z"/>',
  short: '<path d="M84 104c2-30 20-48 44-48s42 18 44 48c-18-14-70-14-88 0z"/>',
  long: '<path d="M76 120c0-42 22-66 52-66s52 24 52 66v84h-20v-92c-18-6-46-6-64 0v92H76z"/>',
  curly:
    '<g><circle cx="98" cy="84" r="18"/><circle cx="124" cy="70" r="20"/><circle cx="152" cy="82" r="18"/><circle cx="166" cy="104" r="13"/><circle cx="88" cy="106" r="13"/></g>',
};

/** Our own drawing: a friendly bust on a gradient, different per person. */
export function demoAvatarSvg(u: DemoUser): string {
  const [from, to, hair, shirt] = u.palette;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256" width="256" height="256">
<defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${from}"/><stop offset="1" stop-color="${to}"/></linearGradient></defs>
<rect width="256" height="256" fill="url(#bg)"/>
<circle cx="206" cy="52" r="20" fill="#fff" opacity=".18"/>
<path d="M52 256c4-46 36-72 76-72s72 26 76 72z" fill="${shirt}"/>
<rect x="114" y="150" width="28" height="40" rx="12" fill="#f2c6a0"/>
<ellipse cx="128" cy="120" rx="44" ry="50" fill="#f7d2b0"/>
<g fill="${hair}">${HAIR[u.hair]}</g>
<circle cx="111" cy="124" r="5" fill="#2b2233"/><circle cx="145" cy="124" r="5" fill="#2b2233"/>
<path d="M112 146q16 14 32 0" fill="none" stroke="#b5555e" stroke-width="5" stroke-linecap="round"/>
<circle cx="100" cy="140" r="7" fill="#ff9db0" opacity=".45"/><circle cx="156" cy="140" r="7" fill="#ff9db0" opacity=".45"/>
</svg>`;
}

export function seedDemoWorld(db: Db, now: Date): void {
  const done = db.prepare("SELECT value FROM meta WHERE key = 'seed_version'").get() as
    { value: string } | undefined;
  if (done?.value !== SEED_VERSION) {
    const from = done === undefined ? 0 : Number(done.value);
    db.transaction(() => {
      if (done === undefined) seedPeopleAndRoom(db, now);
      // People added to the demo world later join data files that already have the others.
      else if (from < 4) seedPeople(db, now, ['demo-vika']);
      seedDemoClip(db);
      seedDemoChat(db, now);
      if (from < 4) seedFriends(db, now);
      db.prepare(
        "INSERT INTO meta (key, value) VALUES ('seed_version', ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      ).run(SEED_VERSION);
    })();
  }
  playDemoRoom(db, now);
  freshenDemoMoods(db, now);
}

const exists = (db: Db, id: string): boolean =>
  db.prepare('SELECT 1 FROM users WHERE id = ?').get(id) !== undefined;

/** Friendships and requests between the demo people still there, each request with its notification. */
function seedFriends(db: Db, now: Date): void {
  const pairs = [
    ...DEMO_FRIENDS.map(([a, b]) => [a, b, 'accepted'] as const),
    ...DEMO_REQUESTS.map(([a, b]) => [a, b, 'pending'] as const),
  ];
  for (const [from, to, status] of pairs) {
    if (!exists(db, from) || !exists(db, to) || friendshipBetween(db, from, to)) continue;
    addFriendship(db, from, to, status, now);
    if (status === 'pending')
      addNotification(db, { user_id: to, type: 'friend_request', actor_id: from }, now);
  }
}

/** A demo mood gone out is set again at every start, so a demo run always has friends who want to watch. */
function freshenDemoMoods(db: Db, now: Date): void {
  for (const m of DEMO_MOODS) {
    if (!exists(db, m.user) || liveMood(db, m.user, now)) continue;
    setMood(
      db,
      m.user,
      {
        genre: m.genre,
        when: m.when,
        tz_offset_minutes: DEMO_TZ_MINUTES,
        text: moodText(m.genre, m.when),
        expires_at: moodExpiry(m.genre, m.when, DEMO_TZ_MINUTES, now).toISOString(),
      },
      now,
    );
  }
}

/** A few words in the demo room's chat, so a first visit sees a room in use. */
function seedDemoChat(db: Db, now: Date): void {
  if (!findRoom(db, DEMO_ROOM.code) || recentMessages(db, DEMO_ROOM.code).length > 0) return;
  const lines: [string, string, number][] = [
    ['demo-anya', 'Всем привет! Запускаю ролик, устраивайтесь поудобнее 🍿', 6],
    ['demo-mark', 'Привет! Я с чаем, можно начинать', 5],
    ['demo-anya', 'Если кто-то отстаёт — напишите, подождём', 4],
    ['demo-mark', 'Звук отличный 👍', 2],
  ];
  for (const [userId, text, minutesAgo] of lines) {
    const name = DEMO_USERS.find((u) => u.id === userId)!.name;
    addMessage(
      db,
      DEMO_ROOM.code,
      { user_id: userId, display_name: name, text, type: 'user', wire_payload: null, reply_to_id: null },
      new Date(now.getTime() - minutesAgo * 60_000),
    );
  }
}

/**
 * The demo room is playing whenever the service starts: a paused demo clip starts again from the
 * beginning, so a first visit lands in a room that plays.
 */
function playDemoRoom(db: Db, now: Date): void {
  const item = findRoom(db, DEMO_ROOM.code) ? currentItem(db, DEMO_ROOM.code) : null;
  if (item?.source_value !== DEMO_ROOM.clip) return;
  const nowMs = now.getTime();
  if (playbackState(db, DEMO_ROOM.code, nowMs).is_playing) return;
  savePlayback(
    db,
    DEMO_ROOM.code,
    { is_playing: true, anchor_position_ms: 0, anchor_updated_at_ms: nowMs },
    null,
  );
}

/** The demo accounts of these ids, each with its picture (a tag someone took meanwhile keeps it out). */
function seedPeople(db: Db, now: Date, ids: readonly string[]): void {
  const at = now.toISOString();
  for (const u of DEMO_USERS.filter((d) => ids.includes(d.id))) {
    const avatarId = randomUUID();
    const added = db
      .prepare(
        `INSERT OR IGNORE INTO users (id, name, username, email, birth_date, profile_completed,
           dissemination_consent, is_demo, created_at) VALUES (?, ?, ?, ?, ?, 1, 1, 1, ?)`,
      )
      .run(u.id, u.name, u.username, u.email, u.birth_date, at);
    if (added.changes !== 1) continue;
    db.prepare(
      'INSERT INTO avatars (id, user_id, content_type, data, created_at) VALUES (?, ?, ?, ?, ?)',
    ).run(avatarId, u.id, 'image/svg+xml', Buffer.from(demoAvatarSvg(u)), at);
    db.prepare('UPDATE users SET avatar_id = ? WHERE id = ?').run(avatarId, u.id);
  }
}

function seedPeopleAndRoom(db: Db, now: Date): void {
  const at = now.toISOString();
  seedPeople(
    db,
    now,
    DEMO_USERS.map((u) => u.id),
  );
  db.prepare(
    `INSERT OR IGNORE INTO rooms (code, name, host_id, is_locked, media_title, created_at) VALUES (?, ?, ?, 0, ?, ?)`,
  ).run(DEMO_ROOM.code, DEMO_ROOM.name, 'demo-anya', DEMO_ROOM.media_title, at);
  for (const id of ['demo-anya', 'demo-mark']) {
    db.prepare(
      'INSERT OR IGNORE INTO room_participants (room_code, user_id, joined_at) VALUES (?, ?, ?)',
    ).run(DEMO_ROOM.code, id, at);
  }
  db.prepare(
    'INSERT OR IGNORE INTO meetings (id, room_code, created_by, created_at) VALUES (?, ?, ?, ?)',
  ).run(DEMO_MEETING_ID, DEMO_ROOM.code, 'demo-anya', at);
}

/** The demo room plays a clip (when it still exists and has no video of its own). */
function seedDemoClip(db: Db): void {
  if (!findRoom(db, DEMO_ROOM.code) || currentItem(db, DEMO_ROOM.code)) return;
  const item = addQueueItem(db, DEMO_ROOM.code, {
    title: DEMO_ROOM.media_title,
    source_type: 'direct_url',
    source_value: DEMO_ROOM.clip,
    thumbnail_url: null,
  });
  setCurrent(db, DEMO_ROOM.code, item);
}
