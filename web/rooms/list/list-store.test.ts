import { describe, expect, it } from 'vitest';
import type { Room } from '../types';
import { createRoomListStore } from './list-store';

const room = (code: string) => ({ room_code: code }) as Room;

describe('room list store', () => {
  it('keeps only the answer of the latest load, and the rooms it had when a later load fails', async () => {
    const pending: ((v: Room[] | Error) => void)[] = [];
    const store = createRoomListStore({
      listPublic: () =>
        new Promise<Room[]>((resolve, reject) =>
          pending.push((v) => (v instanceof Error ? reject(v) : resolve(v))),
        ),
    });
    const first = store.getState().load();
    const second = store.getState().load();
    pending[1]([room('NEW')]);
    await second;
    pending[0]([room('OLD')]);
    await first;
    expect(store.getState()).toMatchObject({ rooms: [room('NEW')], loading: false, error: null });

    const third = store.getState().load();
    pending[2](new Error('offline'));
    await third;
    expect(store.getState().rooms).toEqual([room('NEW')]);
    expect(store.getState().error).toBeTruthy();
  });
});
