import { describe, expect, it } from 'vitest';
import { participant } from '../testing/room-harness';
import { invitationText, roleLine, sortParticipants } from './people';
import { readVolumes } from './voice-people';

const none = { can_seek: false, can_pause: false, can_change_video: false };

describe('the participants list', () => {
  it('puts the host first, then the user, then the earliest to join', () => {
    const list = [
      participant('late', { joined_at: '2026-01-01T10:05:00Z' }),
      participant('me', { joined_at: '2026-01-01T10:09:00Z' }),
      participant('early', { joined_at: '2026-01-01T10:01:00Z' }),
      participant('host', { joined_at: '2026-01-01T10:10:00Z' }),
    ];
    expect(sortParticipants(list, 'host', 'me').map((p) => p.user_id)).toEqual([
      'host',
      'me',
      'early',
      'late',
    ]);
  });

  it.each([
    ['speaking wins over everything', 'host', 'host', true, none, 'Говорит'],
    ['the host seen by the host', 'host', 'host', false, none, 'Ведущий (вы)'],
    ['the host seen by others', 'host', 'anya', false, none, 'Ведущий'],
    ['the user', 'anya', 'anya', false, { ...none, can_seek: true }, 'Вы'],
    [
      'rights in their order',
      'mark',
      'anya',
      false,
      { can_seek: true, can_pause: false, can_change_video: true },
      'Права: перемотка, видео',
    ],
    ['no rights', 'mark', 'anya', false, none, 'Участник'],
  ] as const)('%s', (_what, userId, me, speaking, rights, line) => {
    expect(roleLine(userId, { ownerId: 'host', me, speaking, rights })).toBe(line);
  });

  it('the copied invitation names the room and carries the upper-cased code', () => {
    expect(invitationText('Кино вдвоём', 'kino9', 'https://kinolad.example')).toBe(
      'Залетай в комнату «Кино вдвоём» в «Кинолад»: https://kinolad.example/join?code=KINO9',
    );
  });
});

describe('stored volumes', () => {
  it.each([
    ['volumes within 0..1 stay', '{"a":0,"b":0.35,"c":1}', { a: 0, b: 0.35, c: 1 }],
    ['out of range and non-numbers go', '{"a":1.5,"b":-0.1,"c":"0.5","d":null,"e":0.5}', { e: 0.5 }],
    ['a list is no map', '[0.5]', {}],
    ['unreadable text', '{"a":', {}],
    ['nothing stored', null, {}],
  ] as const)('%s', (_what, raw, map) => {
    expect(readVolumes(raw)).toEqual(map);
  });
});
