import { render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubService } from '../../core/test-support/service';
import { RoomStore } from '../room-store';
import type { Room } from '../types';
import { RoomScreen } from './room-screen';
import { RoomScreenStore } from '../screen-store';

const initial = RoomStore.getState();
const room = {
  room_code: 'ERR01',
  room_name: 'Кино',
  owner_id: 'host',
  video_url: null,
  current_media: null,
  description: null,
} as unknown as Room;

beforeEach(() => {
  stubService(() => 'fail');
  RoomScreenStore.getState().reset();
});
afterEach(() => {
  RoomStore.setState(initial, true);
  vi.unstubAllGlobals();
});

describe('the room screen', () => {
  it('shows the room error once, in the chat panel', () => {
    const error = 'Не удалось отправить сообщение. Нет доступа.';
    RoomStore.setState({ room, messages: [], blocked: new Set(), error });
    render(<RoomScreen />);
    const shown = screen.getAllByText(error);
    expect(shown).toHaveLength(1);
    expect(shown[0].closest('.chat-panel')).not.toBeNull();
  });
});
