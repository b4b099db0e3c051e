// All the SQL of privacy: one row of settings per user who changed any, the defaults for the rest.
import type { Db } from '../db/index.ts';
import { DEFAULT_PRIVACY, type Privacy } from './rules.ts';

interface PrivacyRow {
  privacy_dm: Privacy['privacy_dm'];
  privacy_invite: Privacy['privacy_invite'];
  privacy_now_watching: Privacy['privacy_now_watching'];
  content_prefs: string;
  show_activity: number;
  show_friends: number;
  show_hours: number;
  show_taste: number;
}

export function privacyOf(db: Db, userId: string): Privacy {
  const row = db.prepare('SELECT * FROM user_privacy WHERE user_id = ?').get(userId) as
    PrivacyRow | undefined;
  if (!row) return { ...DEFAULT_PRIVACY, content_prefs: [] };
  return {
    privacy_dm: row.privacy_dm,
    privacy_invite: row.privacy_invite,
    privacy_now_watching: row.privacy_now_watching,
    content_prefs: JSON.parse(row.content_prefs) as Privacy['content_prefs'],
    show_activity: row.show_activity === 1,
    show_friends: row.show_friends === 1,
    show_hours: row.show_hours === 1,
    show_taste: row.show_taste === 1,
  };
}

/** Applies the given changes over what the user has now; answers the whole record. */
export function changePrivacy(db: Db, userId: string, changes: Partial<Privacy>): Privacy {
  const p = { ...privacyOf(db, userId), ...changes };
  db.prepare(
    `INSERT INTO user_privacy (user_id, privacy_dm, privacy_invite, privacy_now_watching, content_prefs,
       show_activity, show_friends, show_hours, show_taste) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT(user_id) DO UPDATE SET privacy_dm = excluded.privacy_dm, privacy_invite = excluded.privacy_invite,
       privacy_now_watching = excluded.privacy_now_watching, content_prefs = excluded.content_prefs,
       show_activity = excluded.show_activity, show_friends = excluded.show_friends,
       show_hours = excluded.show_hours, show_taste = excluded.show_taste`,
  ).run(
    userId,
    p.privacy_dm,
    p.privacy_invite,
    p.privacy_now_watching,
    JSON.stringify(p.content_prefs),
    +p.show_activity,
    +p.show_friends,
    +p.show_hours,
    +p.show_taste,
  );
  return privacyOf(db, userId);
}

/** Everyone back to the defaults (test runs start the social world afresh). */
export function clearPrivacy(db: Db): void {
  db.exec('DELETE FROM user_privacy');
}
