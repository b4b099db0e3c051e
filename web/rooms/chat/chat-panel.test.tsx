import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SessionStore } from '../../core/session/session-store';
import { NotesPanel } from '../notes/notes-panel';
import { RoomStore } from '../room-store';
import { RoomScreenStore } from '../screen-store';
import type { Room } from '../types';
import type { RoomMessage } from './records';
import { ChatList } from './chat-list';
import { ChatPanel, wantsSound } from './chat-panel';
import { foldChat } from './chat-view';
import { encoded, MARK } from './codec';
import { ChatDraft } from './draft-store';

let n = 0;
const msg = (
  user: string | null,
  body: string | { text: string; wire_payload?: unknown },
  extra: Partial<RoomMessage> = {},
) => {
  n += 1;
  const b = typeof body === 'string' ? { text: body } : body;
  return {
    id: `m${n}`,
    user_id: user,
    display_name: user ? `Имя ${user}` : null,
    avatar_url: null,
    type: 'user',
    created_at: `2026-01-01T10:00:${String(n).padStart(2, '0')}Z`,
    ...b,
    ...extra,
  } as RoomMessage;
};

const initial = RoomStore.getState();
const room = { room_code: 'ROOM01', owner_id: 'host', video_url: 'https://vk.com/video-1_2' } as Room;

beforeEach(() => {
  SessionStore.setState({ user: { id: 'me', name: 'Я' } as never });
  RoomStore.setState({ room, messages: [], blocked: new Set(), typing: {}, error: null, playback: null });
});
afterEach(() => {
  RoomStore.setState(initial, true);
  RoomScreenStore.getState().reset();
  ChatDraft.getState().clear();
  vi.restoreAllMocks();
});

const box = () => screen.getByRole('textbox', { name: 'Сообщение' }) as HTMLTextAreaElement;

describe('the composer after a failed send', () => {
  it.each([
    ['puts the text and the reply back into an empty box', '', 'привет'],
    ['keeps what was typed meanwhile, after the unsent text', 'и ещё', 'привет\nи ещё'],
  ])('%s', async (_n, meanwhile, after) => {
    const target = msg('u2', 'на что отвечаем');
    RoomStore.setState({ messages: [target] });
    let fail!: () => void;
    const send = vi.fn(() => new Promise<boolean>((r) => (fail = () => r(false))));
    RoomStore.setState({ send, notifyTyping: () => {} });
    render(<ChatPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Ответить' }));
    fireEvent.change(box(), { target: { value: 'привет' } });
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(send).toHaveBeenCalledWith('привет', { momentSeconds: null, replyToId: target.id });
    expect(box().value).toBe('');
    expect(screen.queryByRole('button', { name: 'Отменить ответ' })).toBeNull();
    if (meanwhile) fireEvent.change(box(), { target: { value: meanwhile } });
    await act(async () => fail());
    expect(box().value).toBe(after);
    expect(screen.getByRole('button', { name: 'Отменить ответ' })).toBeTruthy();
  });

  it('sends on Enter but not with Shift, and not while an input method composes', () => {
    const send = vi.fn(() => Promise.resolve(true));
    RoomStore.setState({ send, notifyTyping: () => {} });
    render(<ChatPanel />);
    fireEvent.change(box(), { target: { value: 'строка' } });
    fireEvent.keyDown(box(), { key: 'Enter', shiftKey: true });
    fireEvent.keyDown(box(), { key: 'Enter', isComposing: true });
    expect(send).not.toHaveBeenCalled();
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(send).toHaveBeenCalledTimes(1);
  });
});

describe('the unsent text', () => {
  it('outlives the panel (cinema mode takes it away) and stays with its room', () => {
    RoomStore.setState({ notifyTyping: () => {} });
    const first = render(<ChatPanel />);
    fireEvent.change(box(), { target: { value: 'не отправлено' } });
    first.unmount();
    render(<ChatPanel />);
    expect(box().value).toBe('не отправлено');
    act(() => RoomStore.setState({ room: { ...room, room_code: 'OTHER' } }));
    expect(box().value).toBe('');
    act(() => RoomStore.setState({ room }));
    expect(box().value).toBe('не отправлено');
  });
});

describe('rows', () => {
  it('a moment chip seeks the room to its moment', () => {
    const seekTo = vi.fn(() => Promise.resolve());
    RoomStore.setState({ seekTo, messages: [msg('u2', encoded.moment(83.4, 'вот тут'))] });
    render(<ChatPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Момент 1:23' }));
    expect(seekTo).toHaveBeenCalledWith(83.4);
    expect(screen.getByText('вот тут')).toBeTruthy();
  });

  it('renders a hostile history as text, and only the owner gets the poll button', () => {
    const hostile = [
      msg('host', `${MARK}p:{"a":"c","q":"Что?","o":["А",{"$$typeof":"x"}]}`),
      msg('host', `${MARK}cd:99999999999999999999`),
      msg('u2', `${MARK}nt:{"a":"d","id":5}`),
      msg('u2', '<img src=x onerror=alert(1)>', { created_at: 'когда-то', display_name: 5 as never }),
    ];
    RoomStore.setState({ messages: hostile });
    const { unmount } = render(<ChatPanel />);
    expect(screen.getByText('<img src=x onerror=alert(1)>')).toBeTruthy();
    expect(document.querySelector('img')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Запустить голосование' })).toBeNull();
    unmount();
    SessionStore.setState({ user: { id: 'host', name: 'Ведущий' } as never });
    render(<ChatPanel />);
    expect(screen.getByRole('button', { name: 'Запустить голосование' })).toBeTruthy();
  });

  it('shows the service’s notices as centred lines whatever the case of their type', () => {
    RoomStore.setState({
      messages: [
        msg(null, 'Лиза заходит в комнату', { type: 'system' }),
        msg(null, 'Тимур заходит в комнату', { type: 'SYSTEM' }),
        msg(null, 'Марк теперь ведущий комнаты', { type: 'System' }),
      ],
    });
    render(<ChatPanel />);
    const lines = [...document.querySelectorAll('.chat-list__system')].map((el) => el.textContent);
    expect(lines).toEqual([
      'Лиза заходит в комнату',
      'Тимур заходит в комнату',
      'Марк теперь ведущий комнаты',
    ]);
    expect(document.querySelector('.msg')).toBeNull();
  });

  it('says who is typing and shows an empty chat', () => {
    RoomStore.setState({ typing: { a: 'Аня', b: 'Марк', c: 'Лиза' } });
    render(<ChatPanel />);
    expect(screen.getByText('Аня и ещё 2 печатают…')).toBeTruthy();
    expect(screen.getByText('Сообщений пока нет — напишите первым.')).toBeTruthy();
  });
});

describe('the message sound', () => {
  it.each([
    ['a plain message of another', [msg('u2', 'привет')], true],
    ['a moment of another', [msg('u2', encoded.moment(3, 'тут'))], true],
    ['the own message', [msg('me', 'привет')], false],
    ['a blocked author', [msg('bad', 'привет')], false],
    ['a service notice', [msg(null, 'Аня заходит в комнату', { type: 'system' })], true],
    ['a service notice, type in capitals', [msg(null, 'Аня заходит в комнату', { type: 'SYSTEM' })], true],
    ['a message without an author that is no notice', [msg(null, 'ничей')], false],
    ['an emoji message', [msg('u2', '🔥', { type: 'emoji' })], false],
    ['an emoji message, type in capitals', [msg('u2', '🔥', { type: 'Emoji' })], false],
    [
      'a reaction or poll',
      [msg('u2', encoded.messageReaction('m1', '🔥')), msg('u2', encoded.poll({ a: 'v', id: 'p', i: 0 }))],
      false,
    ],
  ])('%s: %s', (_n, fresh, sound) => {
    expect(wantsSound(fresh, 'me', new Set(['bad']))).toBe(sound);
  });
});

describe('Escape in the room’s side column', () => {
  function Side() {
    const panel = RoomScreenStore((s) => s.panel);
    return (
      <>
        <ChatPanel />
        {panel?.kind === 'notes' && <NotesPanel />}
      </>
    );
  }

  it('closes the innermost thing first: the message menu, then the reply, then the open panel', () => {
    RoomStore.setState({ messages: [msg('u2', 'реплика')], notifyTyping: () => {} });
    RoomScreenStore.getState().togglePanel('notes');
    render(<Side />);
    const escape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    const notesOpen = () => screen.queryByRole('region', { name: 'Заметки' }) !== null;

    fireEvent.contextMenu(screen.getByText('реплика'));
    expect(screen.getByRole('menu', { name: 'Действия с сообщением' })).toBeTruthy();
    escape();
    expect(screen.queryByRole('menu')).toBeNull();
    expect(notesOpen()).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'Ответить' }));
    expect(screen.getByRole('button', { name: 'Отменить ответ' })).toBeTruthy();
    escape();
    expect(screen.queryByRole('button', { name: 'Отменить ответ' })).toBeNull();
    expect(notesOpen()).toBe(true);

    escape();
    expect(notesOpen()).toBe(false);
  });
});

describe('a long evening', () => {
  // The list's paging with a page of 10 rows: the same rule as the panel's 150, at a size that draws
  // quickly on a busy machine.
  const PAGE = 10;
  const at = (i: number) => new Date(Date.UTC(2026, 0, 1, 10) + i * 1000).toISOString();
  const many = (count: number) =>
    Array.from({ length: count }, (_, i) => msg(i % 2 ? 'u2' : 'u3', `строка ${i}`, { created_at: at(i) }));
  const drawnTexts = () =>
    [...document.querySelectorAll('.msg__text')]
      .map((el) => el.textContent)
      .filter((t) => t?.startsWith('строка'));

  it('draws only the newest rows, more on request, and reaches a quoted message above them', () => {
    const rows = many(40);
    const reply = msg('u2', 'ответ на самое первое', { reply_to_id: rows[0].id, created_at: at(40) });
    const view = foldChat([...rows, reply], new Set());
    const scrolled = vi.fn();
    Object.defineProperty(Element.prototype, 'scrollIntoView', { value: scrolled, configurable: true });
    // jsdom has no CSS.escape; the ids here need no escaping.
    if (typeof CSS === 'undefined') vi.stubGlobal('CSS', { escape: (t: string) => t });
    try {
      render(<ChatList view={view} me="me" mask={(t) => t} onReply={() => {}} page={PAGE} />);
      const first = drawnTexts();
      expect(first).toHaveLength(PAGE - 1);
      expect(first[0]).toBe('строка 31');
      expect(first.at(-1)).toBe('строка 39');

      fireEvent.click(screen.getByRole('button', { name: 'Показать более ранние сообщения' }));
      expect(drawnTexts()).toHaveLength(2 * PAGE - 1);

      const quote = screen.getByText('ответ на самое первое').closest('.msg')!.querySelector('.msg__quote')!;
      fireEvent.click(quote);
      expect(drawnTexts()[0]).toBe('строка 0');
      expect(screen.queryByRole('button', { name: 'Показать более ранние сообщения' })).toBeNull();
      expect(scrolled).toHaveBeenCalledWith({ block: 'center', behavior: 'smooth' });
      expect(document.querySelector(`[data-message-id="${rows[0].id}"]`)).not.toBeNull();
    } finally {
      delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
      vi.unstubAllGlobals();
    }
  });
});
