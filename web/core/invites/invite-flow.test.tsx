import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, screen } from '@testing-library/react';
import { fakeRoomPort } from '../test-support/fake-room';
import { fakeShell } from '../test-support/fake-shell';
import { NavigationStore } from '../navigation/navigation-store';
import { createInviteConsumer, reportInviteJoin } from './invite-consumer';
import { handleLink, startInviteHandling } from './invite-handling';
import { PendingInviteStore } from './pending-invite-store';

const apiCalls: Array<[string, string, unknown]> = [];
vi.mock('../api', async (orig) => ({
  ...(await orig<typeof import('../api')>()),
  apiRequest: async (method: string, path: string, body?: unknown) => {
    apiCalls.push([method, path, body]);
    return null;
  },
}));

const redeemed: string[] = [];
vi.mock('../session/oauth', async (orig) => ({
  ...(await orig<typeof import('../session/oauth')>()),
  redeemSignIn: async (q: URLSearchParams) => {
    redeemed.push(q.toString());
  },
}));

const room = (code: string) => ({ room_code: code, room_name: 'Кино' });
const RoomLink = fakeRoomPort();

describe('consuming a pending invitation', () => {
  const joined: string[] = [];
  let stop = () => {};
  beforeEach(() => {
    joined.length = 0;
    apiCalls.length = 0;
    PendingInviteStore.getState().clear();
    NavigationStore.setState({ section: 'settings', stack: [{ kind: 'search' }], direction: 'none' });
    RoomLink.setState({
      room: null,
      join: async (code: string) => {
        joined.push(code);
        RoomLink.setState({ room: room(code) });
        return null;
      },
    });
    // A fresh page's consumer: nothing left to report from an earlier test.
    stop = createInviteConsumer({
      invites: PendingInviteStore,
      navigation: NavigationStore,
      report: reportInviteJoin,
    })();
  });
  afterEach(() => stop());

  it('selects rooms, joins, and reports the used invitation once', async () => {
    act(() => PendingInviteStore.getState().setCode('abc123'));
    expect(PendingInviteStore.getState().code).toBeNull();
    expect(NavigationStore.getState()).toMatchObject({ section: 'rooms', stack: [] });
    expect(joined).toEqual(['ABC123']);
    RoomLink.setState({ room: room('ABC123') });
    expect(apiCalls).toEqual([['POST', 'events/invite-join', { room_code: 'ABC123' }]]);
  });

  it('does not report a room reached through a meeting', () => {
    act(() => PendingInviteStore.getState().setCode('MEET42', true));
    expect(joined).toEqual(['MEET42']);
    expect(apiCalls).toEqual([]);
  });

  it('ignores an invitation into the room already held', () => {
    RoomLink.setState({ room: room('abc123') });
    act(() => PendingInviteStore.getState().setCode('ABC123'));
    expect(joined).toEqual([]);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('asks before leaving another room for the invited one', async () => {
    const leaveFlow = vi.fn((after?: () => void) => after?.());
    RoomLink.setState({ room: room('OTHER'), leaveFlow });
    act(() => PendingInviteStore.getState().setCode('abc123'));
    const dialog = await screen.findByRole('alertdialog', { name: 'Выйти из комнаты?' });
    expect(dialog.textContent).toContain(
      'Вас зовут в комнату ABC123. Чтобы перейти туда, нужно выйти из текущей.',
    );
    expect(joined).toEqual([]);
    await act(async () => screen.getByRole('button', { name: 'Выйти' }).click());
    expect(leaveFlow).toHaveBeenCalledOnce();
    expect(joined).toEqual(['ABC123']);
  });
});

describe('links from the shell', () => {
  const shell = fakeShell();
  beforeEach(() => shell.install());
  afterEach(() => {
    shell.uninstall();
    PendingInviteStore.getState().clear();
    redeemed.length = 0;
  });

  it('handles the starting links and later ones: sign-in links redeem, invitations wait', async () => {
    shell.answers.deep_link_get_current = () => ['zeyo://auth?ticket=t1'];
    await startInviteHandling();
    expect(redeemed).toEqual(['ticket=t1']);
    shell.fire('deep-link://new-url', ['zeyo://room/night']);
    expect(PendingInviteStore.getState().code).toBe('NIGHT');
  });

  it('logs a failing deep-link service and ignores junk payloads', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    shell.answers.deep_link_get_current = () => {
      throw new Error('no service');
    };
    await startInviteHandling();
    expect(warn).toHaveBeenCalledWith('deep link', expect.any(Error));
    handleLink(42);
    handleLink('zeyo://room/x');
    expect(PendingInviteStore.getState().code).toBeNull();
    warn.mockRestore();
  });
});
