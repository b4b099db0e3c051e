import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ConnectivityStore } from '../../core/api/connectivity';
import { NavigationStore } from '../../core/navigation/navigation-store';
import { fakeRoomPort } from '../../core/test-support/fake-room';
import { fakeShell } from '../../core/test-support/fake-shell';
import { resetStore } from '../../core/test-support/reset';
import { stubService, type Reply } from '../../core/test-support/service';
import { CreateRoomPage } from './create-page';
import { BAD_LINK, NO_PLAYER_HERE, PICKED } from './create-rules';
import { DRAFT_SETTINGS_KEY } from './draft-settings';

const shell = fakeShell();
const port = fakeRoomPort();
let createReply: () => Reply | Promise<Reply>;

beforeEach(() => {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => true });
  resetStore(ConnectivityStore);
  resetStore(port);
  NavigationStore.setState({ stack: [{ kind: 'createRoom' }] });
  createReply = () => [400, { detail: 'Название комнаты — от 1 до 100 символов.' }];
  stubService((key) => (key === 'POST rooms' ? createReply() : 'fail'));
});
afterEach(() => {
  shell.uninstall();
  vi.unstubAllGlobals();
});

const linkField = () => screen.getByRole('textbox', { name: 'Ссылка на видео' }) as HTMLInputElement;
const nameField = () => screen.getByRole('textbox', { name: 'Название комнаты' }) as HTMLInputElement;
const paste = (field: HTMLInputElement, value: string) => fireEvent.change(field, { target: { value } });
const createButton = () =>
  screen.getByRole('button', { name: /^(Создать комнату|Создаём\.\.\.)$/ }) as HTMLButtonElement;

describe('create page', () => {
  it('opens on the link field; the chip gives the placeholder and a link picks its chip', () => {
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    expect(document.activeElement).toBe(linkField());
    expect(linkField().placeholder).toBe('Вставьте ссылку на видео');
    fireEvent.click(screen.getByRole('button', { name: 'YouTube' }));
    expect(linkField().placeholder).toBe('Вставьте ссылку на YouTube');
    paste(linkField(), 'https://rutube.ru/video/abc123/');
    expect(screen.getByRole('button', { name: 'Rutube' }).getAttribute('aria-pressed')).toBe('true');
    expect(linkField().placeholder).toBe('Вставьте ссылку на ролик Rutube');
    expect(screen.getByText('Rutube' + PICKED)).toBeTruthy();
  });

  it('a name edited by hand survives a new link, and the video title can be brought back', () => {
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    paste(linkField(), 'https://example.org/media/evening_walk-home.mp4');
    expect(nameField().value).toBe('Evening walk home');
    expect(screen.getByText('Подхвачено из видео: Видео по ссылке')).toBeTruthy();
    expect(screen.getByText('Видео по ссылке' + NO_PLAYER_HERE)).toBeTruthy();

    // Another link while the name is still the video's: the name follows.
    paste(linkField(), 'https://example.org/media/morning_run.mp4');
    expect(nameField().value).toBe('Morning run');

    paste(nameField(), 'Наш вечер');
    paste(linkField(), 'https://example.org/media/night_drive.mp4');
    expect(nameField().value).toBe('Наш вечер');
    fireEvent.click(screen.getByRole('button', { name: 'Вернуть название из видео' }));
    expect(nameField().value).toBe('Night drive');
  });

  it('keeps the name it was opened with, cut to 100 characters', () => {
    render(<CreateRoomPage page={{ kind: 'createRoom', name: 'Д'.repeat(130) }} />);
    expect(nameField().value).toBe('Д'.repeat(100));
    paste(linkField(), 'https://example.org/media/night_drive.mp4');
    expect(nameField().value).toBe('Д'.repeat(100));
  });

  it('asks for a full link and creates only with a name and a link', () => {
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    expect(createButton().disabled).toBe(true);
    paste(linkField(), 'vkvideo.ru/video-1_2');
    expect(screen.getByText(BAD_LINK)).toBeTruthy();
    expect(createButton().disabled).toBe(true);
    paste(linkField(), 'https://vkvideo.ru/video-1_2');
    expect(screen.queryByText(BAD_LINK)).toBeNull();
    expect(createButton().disabled).toBe(false);
    paste(nameField(), '   ');
    expect(createButton().disabled).toBe(true);
  });

  it('counts the description in characters as people see them', () => {
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    const description = screen.getByRole('textbox', { name: 'Описание (необязательно)' });
    fireEvent.change(description, { target: { value: 'кино 🎬🍿' } });
    expect(screen.getByText('7/280')).toBeTruthy();
    fireEvent.change(description, { target: { value: '😀'.repeat(300) } });
    expect(screen.getByText('280/280')).toBeTruthy();
  });

  it('starts from the remembered access and start moment', () => {
    localStorage.setItem(DRAFT_SETTINGS_KEY, JSON.stringify({ isPublic: false, startOffset: 300 }));
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    const access = screen.getByRole('switch', { name: 'Открытая комната' });
    expect(access.getAttribute('aria-checked')).toBe('false');
    expect(screen.getByText('Только по ссылке или коду')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'С 5:00' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(access);
    expect(screen.getByText('Видна в списке открытых комнат')).toBeTruthy();
  });

  it('shows why the service refused, busy meanwhile, and stays open', async () => {
    let release!: (r: Reply) => void;
    createReply = () => new Promise<Reply>((r) => (release = r));
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    paste(linkField(), 'https://vkvideo.ru/video-1_2');
    fireEvent.click(createButton());
    expect(createButton().textContent).toBe('Создаём...');
    expect(createButton().disabled).toBe(true);
    await act(async () => release([400, { detail: 'Название комнаты — от 1 до 100 символов.' }]));
    expect(screen.getByRole('alert').textContent).toBe(
      'Не удалось создать комнату. Название комнаты — от 1 до 100 символов.',
    );
    expect(createButton().textContent).toBe('Создать комнату');
    expect(NavigationStore.getState().stack).toHaveLength(1);
  });

  it('"Отменить" closes the page', () => {
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    fireEvent.click(screen.getByRole('button', { name: 'Отменить' }));
    expect(NavigationStore.getState().stack).toEqual([]);
  });
});

describe('finding the video on its site', () => {
  it('in the shell: the picker opens for VK and Rutube, and its choice fills the link and name', async () => {
    shell.install();
    shell.answers.media_picker_open = () => null;
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    expect(screen.queryByRole('button', { name: /^Выбрать на/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'VK Видео' }));
    fireEvent.click(screen.getByRole('button', { name: 'Выбрать на VK Видео' }));
    fireEvent.click(screen.getByRole('button', { name: 'Rutube' }));
    fireEvent.click(screen.getByRole('button', { name: 'Выбрать на Rutube' }));
    expect(shell.calls).toEqual([
      ['media_picker_open', { site: 'vk' }],
      ['media_picker_open', { site: 'rutube' }],
    ]);
    expect(screen.queryByRole('link')).toBeNull();

    await act(async () =>
      shell.fire('media-picked', { url: 'https://vkvideo.ru/video-5_6', title: 'Закат над морем' }),
    );
    expect(linkField().value).toBe('https://vkvideo.ru/video-5_6');
    expect(nameField().value).toBe('Закат над морем');
    expect(screen.getByRole('button', { name: 'VK Видео' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('in a browser: a link opens the site instead, and YouTube offers neither', () => {
    const open = vi.fn();
    vi.stubGlobal('open', open);
    render(<CreateRoomPage page={{ kind: 'createRoom' }} />);
    fireEvent.click(screen.getByRole('button', { name: 'Rutube' }));
    fireEvent.click(
      screen.getByRole('link', { name: 'Открыть Rutube в браузере, найти ролик и скопировать ссылку' }),
    );
    expect(open).toHaveBeenCalledWith('https://rutube.ru/', '_blank', 'noopener,noreferrer');
    fireEvent.click(screen.getByRole('button', { name: 'YouTube' }));
    expect(screen.queryByRole('link')).toBeNull();
    expect(screen.queryByRole('button', { name: /^Выбрать на/ })).toBeNull();
  });
});
