import { describe, expect, it } from 'vitest';
import { ApiError } from '../../core/api';
import { roomHarness } from '../testing/room-harness';

const h = roomHarness();

describe('muting someone', () => {
  it("gives the service's answer, or says why it failed", async () => {
    expect(await h.store.getState().muteVoice('demo-mark')).toBe('Комната закрыта.');
    await h.enter();
    h.api.muteVoice.mockResolvedValueOnce(false);
    expect(await h.store.getState().muteVoice('demo-mark')).toBe(false);
    expect(h.api.muteVoice).toHaveBeenCalledWith('ROOM1', 'demo-mark');
    h.api.muteVoice.mockRejectedValueOnce(new ApiError(500, 'Голосовой сервер недоступен.'));
    expect(await h.store.getState().muteVoice('demo-mark')).toBe(
      'Не удалось выключить микрофон. Голосовой сервер недоступен.',
    );
  });
});
