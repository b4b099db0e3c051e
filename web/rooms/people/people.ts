// The participants list as the panel shows it: who comes first, and what the line under a name says.
import type { Permissions } from '../types';
import type { Participant } from './records';

/** The host first, then the user, then by when they joined (compared as text). */
export function sortParticipants(list: readonly Participant[], ownerId: string, me: string | undefined) {
  const rank = (p: Participant) => (p.user_id === ownerId ? 0 : p.user_id === me ? 1 : 2);
  return [...list].sort(
    (a, b) => rank(a) - rank(b) || (a.joined_at < b.joined_at ? -1 : a.joined_at > b.joined_at ? 1 : 0),
  );
}

const RIGHT_NAMES: [keyof Permissions, string][] = [
  ['can_seek', 'перемотка'],
  ['can_pause', 'пауза'],
  ['can_change_video', 'видео'],
];

export function roleLine(
  userId: string,
  who: { ownerId: string; me: string | undefined; speaking: boolean; rights: Permissions },
): string {
  if (who.speaking) return 'Говорит';
  const host = userId === who.ownerId;
  const mine = userId === who.me;
  if (host) return mine ? 'Ведущий (вы)' : 'Ведущий';
  if (mine) return 'Вы';
  const granted = RIGHT_NAMES.filter(([key]) => who.rights[key]).map(([, name]) => name);
  return granted.length ? `Права: ${granted.join(', ')}` : 'Участник';
}

/** The text copied for messengers: the site's join address with the code. */
export const invitationText = (roomName: string, code: string, origin: string): string =>
  `Залетай в комнату «${roomName}» в «Кинолад»: ${origin}/join?code=${code.toUpperCase()}`;
