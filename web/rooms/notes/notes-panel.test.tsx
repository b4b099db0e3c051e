import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { SessionStore } from '../../core/session/session-store';
import { encoded } from '../chat/codec';
import { serverClock } from '../clock';
import { RoomStore } from '../room-store';
import type { RoomMessage } from '../chat/records';
import type { PlaybackState } from '../sync/records';
import type { Room } from '../types';
import { RoomScreenStore } from '../screen-store';
import { NotesPanel } from './notes-panel';

const initial = RoomStore.getState();
const room = { room_code: 'ROOM01', owner_id: 'host' } as unknown as Room;
let n = 0;
const note = (user: string, t: string, s?: number): RoomMessage => {
  n += 1;
  return {
    id: `m${n}`,
    user_id: user,
    display_name: `Имя ${user}`,
    avatar_url: 'javascript:alert(1)',
    type: 'user',
    created_at: `2026-01-01T10:00:${String(n).padStart(2, '0')}Z`,
    ...encoded.note(s === undefined ? { a: 'c', t } : { a: 'c', t, s }),
  } as RoomMessage;
};
const paused = (seconds: number) =>
  ({
    is_playing: false,
    anchor_position_ms: seconds * 1000,
    anchor_updated_at_ms: serverClock.serverNow(),
    playback_rate: 1,
  }) as PlaybackState;

let addNote: Mock<(text: string, seconds?: number | null) => Promise<boolean>>;
let seekTo: Mock<(seconds: number) => Promise<void>>;
let deleteNote: Mock<(id: string) => Promise<boolean>>;
beforeEach(() => {
  addNote = vi.fn(async () => true);
  seekTo = vi.fn(async () => {});
  deleteNote = vi.fn(async () => true);
  SessionStore.setState({ user: { id: 'me', name: 'Я' } as never });
  RoomStore.setState({ room, messages: [], blocked: new Set(), playback: null, addNote, seekTo, deleteNote });
  RoomScreenStore.getState().togglePanel('notes');
});
afterEach(() => {
  RoomStore.setState(initial, true);
  RoomScreenStore.getState().reset();
});

const box = () => screen.getByRole('textbox', { name: 'Текст заметки' }) as HTMLTextAreaElement;
const add = () => screen.getByRole('button', { name: 'Добавить' }) as HTMLButtonElement;

describe('the notes panel', () => {
  it('adds the trimmed text at the video’s moment, clears only on success, and is focused on opening', async () => {
    RoomStore.setState({ playback: paused(75.4) });
    render(<NotesPanel />);
    expect(document.activeElement).toBe(box());
    expect(screen.getByText('Заметок пока нет. Отметьте сцену — её увидят все в комнате.')).toBeTruthy();
    const attach = screen.getByRole('checkbox', { name: 'Прикрепить время 1:15' }) as HTMLInputElement;
    expect(attach.checked).toBe(true);
    expect(add().disabled).toBe(true);
    fireEvent.change(box(), { target: { value: '   ' } });
    expect(add().disabled).toBe(true);

    addNote.mockResolvedValueOnce(false);
    fireEvent.change(box(), { target: { value: '  лучшая сцена ' } });
    await act(async () => fireEvent.keyDown(box(), { key: 'Enter' }));
    expect(addNote).toHaveBeenLastCalledWith('лучшая сцена', 75.4);
    expect(box().value).toBe('  лучшая сцена ');

    fireEvent.click(attach);
    await act(async () => fireEvent.click(add()));
    expect(addNote).toHaveBeenLastCalledWith('лучшая сцена', null);
    expect(box().value).toBe('');
  });

  it('Shift+Enter is a new line, and without a playback state there is no time to attach', async () => {
    render(<NotesPanel />);
    expect(screen.queryByRole('checkbox')).toBeNull();
    fireEvent.change(box(), { target: { value: 'строка' } });
    fireEvent.keyDown(box(), { key: 'Enter', shiftKey: true });
    expect(addNote).not.toHaveBeenCalled();
    await act(async () => fireEvent.keyDown(box(), { key: 'Enter' }));
    expect(addNote).toHaveBeenCalledWith('строка', null);
  });

  it('lists notes newest first; a time seeks, and only the author or the host may delete', () => {
    const theirs = note('u2', 'чужая', 42);
    const mine = note('me', 'моя');
    RoomStore.setState({ messages: [theirs, mine] });
    const view = render(<NotesPanel />);
    const rows = screen.getAllByRole('listitem');
    expect(rows.map((r) => r.querySelector('.note__text')?.textContent)).toEqual(['моя', 'чужая']);
    expect(within(rows[0]).queryByRole('button', { name: /Перемотать/ })).toBeNull();
    fireEvent.click(within(rows[1]).getByRole('button', { name: 'Перемотать сюда, 0:42' }));
    expect(seekTo).toHaveBeenCalledWith(42);
    expect(within(rows[1]).queryByRole('button', { name: 'Удалить заметку' })).toBeNull();
    fireEvent.click(within(rows[0]).getByRole('button', { name: 'Удалить заметку' }));
    expect(deleteNote).toHaveBeenCalledWith(mine.id.toLowerCase());
    // A hostile avatar address never reaches the page.
    expect(view.container.innerHTML).not.toContain('javascript:');

    act(() => SessionStore.setState({ user: { id: 'host', name: 'Хозяин' } as never }));
    expect(screen.getAllByRole('button', { name: 'Удалить заметку' })).toHaveLength(2);
  });

  it('Escape and the close button close it', () => {
    render(<NotesPanel />);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(RoomScreenStore.getState().panel).toBeNull();
    RoomScreenStore.getState().togglePanel('notes');
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть — Esc' }));
    expect(RoomScreenStore.getState().panel).toBeNull();
  });
});
