import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import {
  TRAY_HINT_BODY,
  TRAY_HINT_KEY,
  TRAY_HINT_TITLE,
  isAutostartEnabled,
  onHiddenToTray,
  setCloseToTray,
  startTrayHandling,
} from './tray';
import { AUTOSTART_ERROR, SystemPage } from './system-page';
import { fakeShell } from '../test-support/fake-shell';

// The page keeps its hidden-to-tray listener for its whole life, so listeners survive between tests.
const shell = fakeShell();
const { calls } = shell;

const notifications = () => calls.filter(([c]) => c === 'notification_notify').map(([, a]) => a);
const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
async function hide() {
  shell.fire('zeyo-hidden-to-tray', null);
  await settle();
}

beforeEach(() => {
  shell.install({ keepListeners: true });
  localStorage.clear();
  shell.answers = {
    notification_is_permission_granted: () => true,
    notification_request_permission: () => 'granted',
    notification_notify: () => null,
  };
  startTrayHandling();
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('hidden to the tray', () => {
  it('runs the callback on every hide and shows the hint only the first time', async () => {
    const left = vi.fn();
    const off = onHiddenToTray(left);
    await hide();
    expect(notifications()).toEqual([{ title: TRAY_HINT_TITLE, body: TRAY_HINT_BODY }]);
    expect(localStorage.getItem(TRAY_HINT_KEY)).toBe('1');
    await hide();
    expect(left).toHaveBeenCalledTimes(2);
    expect(notifications()).toHaveLength(1);
    off();
  });

  it('shows no hint when the key is already there, as after a restart', async () => {
    localStorage.setItem(TRAY_HINT_KEY, '1');
    await hide();
    expect(calls).toEqual([]);
  });

  it.each<[string, unknown, unknown, boolean]>([
    ['granted already', true, 'denied', true],
    ['granted on request', false, 'granted', true],
    ['refused', false, 'denied', false],
    ['left undecided', false, 'default', false],
  ])('permission %s', async (_, granted, requested, shown) => {
    shell.answers.notification_is_permission_granted = () => granted;
    shell.answers.notification_request_permission = () => requested;
    await hide();
    expect(notifications()).toHaveLength(shown ? 1 : 0);
    expect(calls.some(([c]) => c === 'notification_request_permission')).toBe(granted !== true);
  });

  it('a storage that throws means no hint; a failing notification is only logged', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const get = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    await hide();
    expect(calls).toEqual([]);
    get.mockRestore();

    shell.answers.notification_notify = () => {
      throw new Error('Could not show the notification: no server');
    };
    await hide();
    expect(warn).toHaveBeenCalledWith('notification', expect.any(Error));
  });
});

describe('outside the shell', () => {
  it('close-to-tray sends nothing and start with the system reads as off', async () => {
    shell.uninstall();
    setCloseToTray(false);
    expect(await isAutostartEnabled()).toBe(false);
    expect(calls).toEqual([]);
  });
});

describe('settings page "Запуск и трей"', () => {
  const autostartSwitch = () => screen.getByRole('switch', { name: 'Запускать вместе с Windows' });

  it('keeps the switch off and disabled until the shell answers, then shows its answer', async () => {
    let answer: (v: unknown) => void = () => {};
    shell.answers.autostart_is_enabled = () => new Promise((r) => (answer = r));
    render(<SystemPage />);
    expect(autostartSwitch().getAttribute('aria-checked')).toBe('false');
    expect(autostartSwitch()).toHaveProperty('disabled', true);
    await act(async () => answer(true));
    expect(autostartSwitch().getAttribute('aria-checked')).toBe('true');
    expect(autostartSwitch()).toHaveProperty('disabled', false);
  });

  it('names the system instead of Windows in the Linux shell', async () => {
    window.__ZEYO_BRIDGE__ = { ...window.__ZEYO_BRIDGE__!, system: 'linux' };
    shell.answers.autostart_is_enabled = () => true;
    render(<SystemPage />);
    await settle();
    expect(screen.getByRole('switch', { name: 'Запускать вместе с системой' })).toBeTruthy();
    expect(screen.queryByText(/Windows/)).toBeNull();
  });

  it('an error when asking counts as off', async () => {
    shell.answers.autostart_is_enabled = () => {
      throw new Error('cannot read');
    };
    render(<SystemPage />);
    await settle();
    expect(autostartSwitch().getAttribute('aria-checked')).toBe('false');
    expect(autostartSwitch()).toHaveProperty('disabled', false);
  });

  it('toggling shows what the shell then reports, and the error line on failure', async () => {
    let enabled = false;
    let fail = false;
    shell.answers.autostart_is_enabled = () => enabled;
    shell.answers.autostart_enable = () => {
      if (fail) throw new Error('cannot write');
      enabled = true;
      return null;
    };
    shell.answers.autostart_disable = () => {
      enabled = false;
      return null;
    };
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    render(<SystemPage />);
    await settle();

    await act(async () => autostartSwitch().click());
    expect(calls.map(([c]) => c)).toContain('autostart_enable');
    expect(autostartSwitch().getAttribute('aria-checked')).toBe('true');

    await act(async () => autostartSwitch().click());
    expect(autostartSwitch().getAttribute('aria-checked')).toBe('false');

    fail = true;
    await act(async () => autostartSwitch().click());
    expect(screen.getByRole('alert').textContent).toBe(AUTOSTART_ERROR);
    expect(screen.getByRole('alert').className).toBe('form-error');
    expect(autostartSwitch().getAttribute('aria-checked')).toBe('false');
    expect(autostartSwitch()).toHaveProperty('disabled', false);

    // The next try clears the line.
    fail = false;
    await act(async () => autostartSwitch().click());
    expect(screen.queryByRole('alert')).toBeNull();
    expect(autostartSwitch().getAttribute('aria-checked')).toBe('true');
  });

  it('the tray switch follows the preference and sends it to the shell', async () => {
    shell.answers.autostart_is_enabled = () => false;
    shell.answers.set_close_to_tray = () => null;
    render(<SystemPage />);
    await settle();
    const tray = screen.getByRole('switch', { name: 'Сворачивать в трей при закрытии' });
    const before = tray.getAttribute('aria-checked');
    await act(async () => tray.click());
    expect(tray.getAttribute('aria-checked')).not.toBe(before);
    expect(calls).toContainEqual(['set_close_to_tray', { enabled: before !== 'true' }]);
  });
});
