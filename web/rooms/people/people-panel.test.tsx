import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SessionStore } from '../../core/session/session-store';
import { RoomStore } from '../room-store';
import { participant, room } from '../testing/room-harness';
import { PeoplePanel } from './people-panel';
import { VoiceStore } from '../voice/voice-store';

const before = RoomStore.getState();
const people = [
  participant('demo-mark', { display_name: 'Марк', joined_at: '2026-01-01T10:02:00Z' }),
  participant('demo-anya', { display_name: 'Аня', joined_at: '2026-01-01T10:05:00Z' }),
  participant('demo-liza', { display_name: 'Лиза', joined_at: '2026-01-01T10:01:00Z' }),
];
const ops = {
  switchRight: vi.fn(async () => null),
  kick: vi.fn(async () => null),
  muteVoice: vi.fn(async (): Promise<boolean | string> => true),
};

function enterAs(ownerId: string) {
  SessionStore.setState({ user: { id: 'demo-anya', name: 'Аня' } as never });
  RoomStore.setState({
    room: { ...room, owner_id: ownerId },
    participants: people,
    pendingRights: {},
    ...ops,
  });
  render(<PeoplePanel tab="people" />);
}

beforeEach(() => {
  for (const op of Object.values(ops)) op.mockClear();
});
afterEach(() => {
  RoomStore.setState(before, true);
  VoiceStore.setState({ speakers: new Set() });
});

describe('the participants panel', () => {
  it('lists the host, then the user, then the others by arrival, with their lines', () => {
    enterAs('demo-liza');
    const rows = screen.getAllByRole('listitem').map((li) => li.textContent);
    expect(rows).toEqual(['ЛЛизаВедущий', 'ААняВы', 'ММаркУчастник']);
    expect(screen.getByRole('tab', { name: 'Участники · 3' }).getAttribute('aria-selected')).toBe('true');
  });

  it('gives others a volume only, and the host the rights and actions', () => {
    enterAs('demo-liza');
    fireEvent.click(screen.getByRole('button', { name: 'Громкость: Марк' }));
    const volume = screen.getByRole('slider', { name: 'Громкость для меня: Марк' }) as HTMLInputElement;
    expect(volume.value).toBe('100');
    expect(volume.getAttribute('aria-valuetext')).toBe('100%');
    expect(screen.queryByRole('switch')).toBeNull();
    expect(screen.queryByRole('button', { name: /Исключить/ })).toBeNull();
  });

  it('a host switch sends that one right, and the row reads the pending copy', () => {
    enterAs('demo-anya');
    screen.getByRole('switch', { name: 'Закрыть вход в комнату' });
    fireEvent.click(screen.getByRole('button', { name: 'Управление: Марк' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Перемотка' }));
    expect(ops.switchRight).toHaveBeenCalledWith('demo-mark', 'can_seek', true);
    act(() =>
      RoomStore.setState({
        pendingRights: { 'demo-mark': { can_seek: true, can_pause: true, can_change_video: false } },
      }),
    );
    expect(screen.getByRole('switch', { name: 'Пауза и запуск' }).getAttribute('aria-checked')).toBe('true');
    screen.getByText('Права: перемотка, пауза');
  });

  it('removing asks first, and muting shows only while the person speaks', async () => {
    enterAs('demo-anya');
    fireEvent.click(screen.getByRole('button', { name: 'Управление: Марк' }));
    expect(screen.queryByRole('button', { name: /Выключить микрофон/ })).toBeNull();
    act(() => VoiceStore.setState({ speakers: new Set(['demo-mark']) }));
    screen.getByText('Говорит');
    fireEvent.click(screen.getByRole('button', { name: /Выключить микрофон/ }));
    const told = await screen.findByRole('alertdialog', { name: 'В комнате' });
    expect(told.textContent).toContain('Микрофон выключен. Участник сможет включить его сам.');
    fireEvent.click(within(told).getByRole('button', { name: 'Ок' }));

    fireEvent.click(screen.getByRole('button', { name: /Исключить/ }));
    const ask = await screen.findByRole('alertdialog', { name: 'Исключить из комнаты?' });
    expect(ask.textContent).toContain('Марк покинет комнату, но сможет вернуться по коду или приглашению.');
    expect(ops.kick).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(within(ask).getByRole('button', { name: 'Исключить' })));
    expect(ops.kick).toHaveBeenCalledWith('demo-mark');
  });
});
