import { describe, expect, it } from 'vitest';
import { ApiError } from '../../core/api';
import { deferred } from '../../kit/testing/deferred';
import { participant, roomHarness } from '../testing/room-harness';
import type { Room } from '../types';
import type { Participant } from './records';
import { shownRights } from './participants-slice';

const h = roomHarness();

const mark = (rights: Partial<Participant> = {}) => participant('demo-mark', rights);

describe('rights switches', () => {
  it('a second switch pressed before the first is answered keeps the first', async () => {
    h.api.join.mockResolvedValue([participant('demo-anya'), mark()]);
    await h.enter();
    const first = deferred<Participant[] | Room>();
    const second = deferred<Participant[] | Room>();
    h.api.setPermissions.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const s = h.store.getState();

    const a = s.switchRight('demo-mark', 'can_seek', true);
    const b = s.switchRight('demo-mark', 'can_pause', true);
    expect((h.api.setPermissions.mock.calls as unknown[][]).map((c) => c[2])).toEqual([
      { can_seek: true, can_pause: false, can_change_video: false },
      { can_seek: true, can_pause: true, can_change_video: false },
    ]);
    expect(shownRights(h.store.getState(), 'demo-mark')).toMatchObject({ can_seek: true, can_pause: true });

    // The first answer (and the list it carries) does not flip the second switch back.
    first.resolve([participant('demo-anya'), mark({ can_seek: true })]);
    expect(await a).toBeNull();
    expect(shownRights(h.store.getState(), 'demo-mark')).toMatchObject({ can_seek: true, can_pause: true });

    second.resolve([participant('demo-anya'), mark({ can_seek: true, can_pause: true })]);
    expect(await b).toBeNull();
    expect(h.store.getState().pendingRights).toEqual({});
    expect(shownRights(h.store.getState(), 'demo-mark')).toMatchObject({ can_seek: true, can_pause: true });
  });

  it('a refused change drops the pending copy and says why', async () => {
    const people = [participant('demo-anya'), mark({ can_change_video: true })];
    h.api.join.mockResolvedValue(people);
    h.api.participants.mockResolvedValue(people);
    await h.enter();
    h.api.setPermissions.mockRejectedValueOnce(new ApiError(500, 'Сбой.'));
    const out = await h.store.getState().switchRight('demo-mark', 'can_seek', true);
    expect(out).toMatch(/^Не удалось изменить права\. /);
    expect(h.store.getState().pendingRights).toEqual({});
    expect(shownRights(h.store.getState(), 'demo-mark')).toEqual({
      can_seek: false,
      can_pause: false,
      can_change_video: true,
    });
  });

  it('outside a room nothing is sent', async () => {
    expect(await h.store.getState().switchRight('demo-mark', 'can_seek', true)).toBe('Комната закрыта.');
    expect(h.api.setPermissions).not.toHaveBeenCalled();
    expect(h.store.getState().pendingRights).toEqual({});
  });
});
