import { describe, expect, it, type Mock } from 'vitest';
import { ApiError } from '../core/api';
import type { RoomState } from './room-store';
import { fakeApi, noFilm, participant, room, roomHarness } from './testing/room-harness';

const h = roomHarness();
const people = [participant('demo-liza'), participant('demo-anya'), participant('demo-mark')];
const film = {
  ...noFilm,
  film: { id: 'f9', title: 'Фильм', poster_url: null, release_year: 1999 },
  match_source: 'manual',
};

type Api = ReturnType<typeof fakeApi>;
interface Case {
  run: (s: RoomState) => Promise<string | null>;
  call: keyof Api;
  args: unknown[];
  action: string;
  /** What the service answers on success. */
  answer: unknown;
  /** What the store holds afterwards. */
  after: (s: RoomState) => unknown;
  expected: unknown;
}

const ids = (s: RoomState) => s.participants.map((p) => p.user_id);
const perms = { can_seek: true, can_pause: false, can_change_video: true };

const cases: [string, Case][] = [
  [
    'setPermissions',
    {
      run: (s) => s.setPermissions('demo-mark', perms),
      call: 'setPermissions',
      args: ['ROOM1', 'demo-mark', perms],
      action: 'изменить права',
      answer: [participant('demo-mark', { can_seek: true })],
      after: (s) => s.participants[0].can_seek,
      expected: true,
    },
  ],
  [
    'transferOwner',
    {
      run: (s) => s.transferOwner('demo-mark'),
      call: 'transferOwner',
      args: ['ROOM1', 'demo-mark'],
      action: 'передать роль ведущего',
      answer: { ...room, owner_id: 'demo-mark' },
      after: (s) => s.room?.owner_id,
      expected: 'demo-mark',
    },
  ],
  [
    'kick',
    {
      run: (s) => s.kick('demo-mark'),
      call: 'leave',
      args: ['ROOM1', 'demo-mark'],
      action: 'исключить участника',
      answer: undefined,
      after: ids,
      expected: ['demo-liza', 'demo-anya'],
    },
  ],
  [
    'banFromRoom',
    {
      run: (s) => s.banFromRoom('demo-mark'),
      call: 'banUser',
      args: ['ROOM1', 'demo-mark'],
      action: 'заблокировать участника',
      answer: { ...room },
      after: ids,
      expected: ['demo-liza', 'demo-anya'],
    },
  ],
  [
    'setLocked(true)',
    {
      run: (s) => s.setLocked(true),
      call: 'setClosed',
      args: ['ROOM1', true],
      action: 'закрыть комнату',
      answer: { ...room, is_locked: true },
      after: (s) => s.room?.is_locked,
      expected: true,
    },
  ],
  [
    'setLocked(false)',
    {
      run: (s) => s.setLocked(false),
      call: 'setClosed',
      args: ['ROOM1', false],
      action: 'открыть комнату',
      answer: { ...room, is_locked: false },
      after: (s) => s.room?.is_locked,
      expected: false,
    },
  ],
  [
    'setDescription',
    {
      run: (s) => s.setDescription('Смотрим по пятницам'),
      call: 'setDescription',
      args: ['ROOM1', 'Смотрим по пятницам'],
      action: 'сохранить описание',
      answer: { ...room, description: 'Смотрим по пятницам' },
      after: (s) => s.room?.description,
      expected: 'Смотрим по пятницам',
    },
  ],
  [
    'setFilm',
    {
      run: (s) => s.setFilm('f9'),
      call: 'setCurrentFilm',
      args: ['ROOM1', 'f9'],
      action: 'поменять фильм',
      answer: film,
      after: (s) => s.film?.film?.id,
      expected: 'f9',
    },
  ],
];

async function enterWithPeople() {
  h.api.join.mockResolvedValue(people);
  h.api.participants.mockResolvedValue(people);
  await h.enter();
  await h.flush();
}

describe('host operations', () => {
  it.each(cases)('%s: outside a room the room is closed', async (_n, c) => {
    expect(await c.run(h.store.getState())).toBe('Комната закрыта.');
    expect(h.api[c.call]).not.toHaveBeenCalled();
  });

  it.each(cases)('%s: the answer is taken', async (_n, c) => {
    await enterWithPeople();
    (h.api[c.call] as Mock).mockResolvedValueOnce(c.answer);
    expect(await c.run(h.store.getState())).toBeNull();
    expect(h.api[c.call]).toHaveBeenCalledWith(...c.args);
    expect(c.after(h.store.getState())).toEqual(c.expected);
  });

  it.each(cases)('%s: a failure says what could not be done', async (_n, c) => {
    await enterWithPeople();
    (h.api[c.call] as Mock).mockRejectedValueOnce(new ApiError(403, 'Это может только ведущий.'));
    expect(await c.run(h.store.getState())).toBe(`Не удалось ${c.action}. Это может только ведущий.`);
    expect(h.store.getState().room).not.toBeNull();
  });
});
