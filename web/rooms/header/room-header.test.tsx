import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SessionStore } from '../../core/session/session-store';
import { RoomApi } from '../api';
import { RoomStore } from '../room-store';
import { noFilm, participant, room } from '../testing/room-harness';
import type { CurrentFilm } from '../playlist/records';
import { filmSubtitle } from './film-chip';
import { RoomHeader } from './room-header';

const before = RoomStore.getState();
const film = (extra: Partial<CurrentFilm> = {}): CurrentFilm => ({
  ...noFilm,
  film: { id: 'f1', title: 'Сияние', poster_url: 'javascript:alert(1)', release_year: 1980 },
  ...extra,
});

function show(ownerId: string, extra: Partial<ReturnType<typeof RoomStore.getState>> = {}) {
  SessionStore.setState({ user: { id: 'demo-anya', name: 'Аня' } as never });
  RoomStore.setState({
    room: { ...room, owner_id: ownerId },
    participants: [
      participant('demo-anya', { display_name: 'Аня' }),
      participant('demo-mark', { display_name: ' ' }),
      participant('demo-liza', { display_name: 'Лиза' }),
    ],
    status: 'connected',
    ...extra,
  });
  render(<RoomHeader />);
}

afterEach(() => {
  RoomStore.setState(before, true);
  vi.restoreAllMocks();
});

describe('the room header', () => {
  it('copies the code without "#", and tells the people and the lock', async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    show('demo-liza', { room: { ...room, is_locked: true } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '#ROOM1' })));
    expect(writeText).toHaveBeenCalledWith('ROOM1');
    expect(screen.getByRole('button', { name: '3 человека' }).title).toBe('Аня, Участник, Лиза');
    expect(screen.getByTitle('Комната закрыта — новые участники не войдут').textContent).toContain('Закрыта');
    expect(screen.getByRole('status', { name: 'На связи с комнатой' })).toBeTruthy();
  });

  it.each([
    ['sent', () => Promise.resolve(), 'Спасибо, мы рассмотрим жалобу в течение суток.'],
    ['refused', () => Promise.reject(new Error('down')), 'Не удалось отправить жалобу. Попробуйте ещё раз.'],
  ])('a guest reports the room with a reason: %s', async (_what, answer, sentence) => {
    const report = vi.spyOn(RoomApi, 'reportRoom').mockImplementation(answer);
    show('demo-liza');
    fireEvent.click(screen.getByRole('button', { name: 'Пожаловаться на комнату' }));
    await act(async () => fireEvent.click(screen.getByRole('menuitem', { name: 'Запрещённый контент' })));
    expect(report).toHaveBeenCalledWith('r1', 'Запрещённый контент');
    const line = screen.getByText(sentence);
    fireEvent.click(line);
    expect(screen.queryByText(sentence)).toBeNull();
  });

  it('the host has no report flag, and may name the film of a video the service knows', () => {
    show('demo-anya', { film: { ...noFilm, media_id: 'm1' } });
    expect(screen.queryByRole('button', { name: 'Пожаловаться на комнату' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Указать фильм' })).toBeTruthy();
  });

  it('a guest sees the film without a way to change it; posters go through the image proxy only', () => {
    show('demo-liza', { film: film() });
    expect(screen.getByText('Сияние')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Не тот фильм? Изменить' })).toBeNull();
    const bad = document.querySelector<HTMLImageElement>('img.room-header__poster');
    expect(new URL(bad!.src).pathname).toMatch(/\/tmdb\/image\/w185\/javascript:alert\(1\)$/);
  });

  it('draws a catalogue poster given as a bare path', () => {
    show('demo-liza', { film: film({ film: { ...film().film!, poster_url: '/posters/f1.png' } }) });
    const img = document.querySelector<HTMLImageElement>('img.room-header__poster');
    expect(img?.src).toMatch(/\/tmdb\/image\/w185\/posters\/f1\.png$/);
  });
});

describe('the film line', () => {
  it.each([
    ['an episode', film({ season_number: 2, episode_number: 5 }), '2 сезон · 5 серия'],
    ['a season without an episode', film({ season_number: 2 }), '1980'],
    ['a film', film(), '1980'],
    ['no year', { ...film(), film: { ...film().film!, release_year: null } }, null],
  ])('%s', (_what, f, line) => {
    expect(filmSubtitle(f)).toBe(line);
  });
});
