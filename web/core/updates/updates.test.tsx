import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { fakeShell, type Answer } from '../test-support/fake-shell';
import { platform } from '../platform';
import { fakeRoomPort } from '../test-support/fake-room';
import {
  UpdateButton as AppUpdateButton,
  UpdateCard as AppUpdateCard,
  UpdatesRow as AppUpdatesRow,
} from './update-ui';
import { CHECK_INTERVAL_MS, SIGNATURE_MISMATCH, createUpdatesStore, type UpdateState } from './updates';

const shell = fakeShell();
const room = fakeRoomPort();

// A fresh page's updates for every case; the controls are drawn over it.
let updates = createUpdatesStore({ updater: () => platform().updater });
let stopChecks = () => {};
function resetUpdatesForTest() {
  stopChecks();
  updates = createUpdatesStore({ updater: () => platform().updater });
}
const checkForUpdate = (options?: { silent?: boolean }) => updates.getState().checkForUpdate(options);
const installUpdate = () => updates.getState().installUpdate();
const currentUpdateState = () => updates.getState().status;
const startUpdateChecks = () => (stopChecks = updates.getState().startChecks());
const UpdateButton = () => <AppUpdateButton store={updates} />;
const UpdateCard = () => <AppUpdateCard store={updates} />;
const UpdatesRow = () => <AppUpdatesRow store={updates} />;
const { calls } = shell;
const fire = (event: string, payload: unknown) => shell.fire(event, payload);
const offer = (version: string, rid = 1) => ({
  rid,
  version,
  currentVersion: '0.1.51',
  body: ' Новые комнаты \n',
});
const commands = shell.commands;
const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

// A download the test drives: progress messages go out on the channel the page named.
function heldDownload() {
  let finish: (v: unknown) => void = () => {};
  let fail: (e: Error) => void = () => {};
  let channel = '';
  shell.answers.updater_download = (args) => {
    channel = String(args.channel);
    return new Promise((res, rej) => {
      finish = res;
      fail = rej;
    });
  };
  return {
    send: (m: unknown) => act(() => fire(channel, m)),
    finish: async (v: unknown) => {
      finish(v);
      await settle();
    },
    fail: async (e: Error) => {
      fail(e);
      await settle();
    },
  };
}

beforeEach(() => {
  resetUpdatesForTest();
  shell.install();
  shell.answers = {
    updater_check: () => null,
    updater_download: () => 7,
    updater_install: () => ({ path: '/tmp/x.exe', kind: 'exe' }),
    updater_close: () => null,
    process_restart: () => null,
  };
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  stopChecks();
  shell.uninstall();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('checks', () => {
  it('visible and silent checks move the state as the user should see it', async () => {
    const cases: Array<{ silent: boolean; check: Answer; from: UpdateState; to: UpdateState }> = [
      { silent: false, check: () => null, from: { kind: 'idle' }, to: { kind: 'upToDate' } },
      { silent: true, check: () => null, from: { kind: 'idle' }, to: { kind: 'idle' } },
      {
        silent: false,
        check: () => Promise.reject(new Error('Download request failed with status: 503')),
        from: { kind: 'idle' },
        to: { kind: 'error', message: 'Не удалось проверить обновления' },
      },
      {
        silent: true,
        check: () => Promise.reject(new Error('offline')),
        from: { kind: 'idle' },
        to: { kind: 'idle' },
      },
      {
        silent: true,
        check: () => offer('0.1.52'),
        from: { kind: 'idle' },
        to: { kind: 'ready', version: '0.1.52', notes: ' Новые комнаты \n' },
      },
    ];
    for (const c of cases) {
      resetUpdatesForTest();
      shell.answers.updater_check = c.check;
      await checkForUpdate({ silent: c.silent });
      expect(currentUpdateState(), JSON.stringify(c)).toEqual(c.to);
    }
  });

  it('a ready update is not replaced, an available one is, and the old handle is closed', async () => {
    shell.answers.updater_check = () => offer('0.1.52', 1);
    shell.answers.updater_download = () =>
      Promise.reject(new Error('Download request failed with status: 500'));
    await checkForUpdate({ silent: true });
    expect(currentUpdateState()).toMatchObject({ kind: 'available', version: '0.1.52' });

    shell.answers.updater_check = () => offer('0.1.53', 2);
    shell.answers.updater_download = () => 9;
    await checkForUpdate({ silent: true });
    expect(currentUpdateState()).toMatchObject({ kind: 'ready', version: '0.1.53' });
    expect(calls).toContainEqual(['updater_close', { rid: 1 }]);

    calls.length = 0;
    await checkForUpdate();
    expect(commands()).not.toContain('updater_check');
  });

  it('checks at start, hourly, and on focus only when an hour has passed', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'Date'] });
    startUpdateChecks();
    startUpdateChecks();
    await settle();
    expect(commands().filter((c) => c === 'updater_check')).toHaveLength(1);
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('focus'));
    await settle();
    expect(commands().filter((c) => c === 'updater_check')).toHaveLength(1);
    vi.setSystemTime(Date.now() + CHECK_INTERVAL_MS);
    window.dispatchEvent(new Event('focus'));
    await settle();
    expect(commands().filter((c) => c === 'updater_check')).toHaveLength(2);
    vi.advanceTimersByTime(CHECK_INTERVAL_MS);
    await settle();
    expect(commands().filter((c) => c === 'updater_check')).toHaveLength(3);
  });

  it('does nothing in a plain browser', async () => {
    shell.uninstall();
    await checkForUpdate();
    startUpdateChecks();
    expect(calls).toHaveLength(0);
    expect(currentUpdateState()).toEqual({ kind: 'idle' });
  });
});

describe('download and install', () => {
  it('shows the foreground download with a percentage, or an ellipsis without a length', async () => {
    for (const [length, shown] of [
      [1000, 'Загружаем обновление · 30%'],
      [undefined, 'Загружаем обновление…'],
    ] as const) {
      resetUpdatesForTest();
      shell.answers.updater_check = () => offer('0.1.52');
      shell.answers.updater_download = () => Promise.reject(new Error('offline'));
      await checkForUpdate({ silent: true });
      const dl = heldDownload();
      const view = render(<UpdateButton />);
      const installing = installUpdate();
      await settle();
      await dl.send({ event: 'Started', data: length === undefined ? {} : { contentLength: length } });
      await dl.send({ event: 'Progress', data: { chunkLength: 300 } });
      expect(view.container.textContent).toBe(shown);
      await dl.finish(5);
      await installing;
      expect(calls.slice(-2)).toEqual([
        ['updater_install', { rid: 1, bytesRid: 5 }],
        ['process_restart', {}],
      ]);
      expect(view.container.textContent).toBe('Устанавливаем — приложение перезапустится');
      view.unmount();
    }
  });

  it('a package handed to the system’s installer says so, restarts nothing and checks no more', async () => {
    window.__ZEYO_BRIDGE__ = { ...window.__ZEYO_BRIDGE__!, system: 'linux' };
    shell.answers.updater_check = () => offer('0.1.52');
    shell.answers.updater_install = () => ({ path: '/tmp/u/zeyo.deb', kind: 'deb', handedOver: true });
    await checkForUpdate({ silent: true });
    render(
      <>
        <UpdateButton />
        <UpdatesRow />
      </>,
    );
    await act(() => installUpdate());
    expect(commands()).toContain('updater_install');
    expect(commands()).not.toContain('process_restart');
    const said = 'Обновление открыто в установщике системы — после установки перезапустите приложение';
    expect(screen.getAllByText(said)).toHaveLength(2);
    expect(document.body.textContent).not.toContain('перезапустится');
    // Nothing is offered over it: the shell would not offer the handed-over version again anyway.
    await checkForUpdate();
    expect(commands().filter((c) => c === 'updater_check')).toHaveLength(1);
    expect(screen.queryByRole('button', { name: 'Проверить' })).toBeNull();
  });

  it('a tampered installer is refused with the signature message and nothing is installed', async () => {
    shell.answers.updater_check = () => offer('0.1.52');
    shell.answers.updater_download = () =>
      Promise.reject(new Error('The signature does not match the downloaded file'));
    await checkForUpdate({ silent: true });
    expect(currentUpdateState().kind).toBe('available');
    await installUpdate();
    expect(currentUpdateState()).toEqual({ kind: 'error', message: SIGNATURE_MISMATCH });
    expect(commands()).not.toContain('updater_install');
    expect(commands()).not.toContain('process_restart');
  });

  it('an installer that fails to start leaves the app running with an error', async () => {
    shell.answers.updater_check = () => offer('0.1.52');
    shell.answers.updater_install = () => Promise.reject(new Error('ShellExecuteW failed with code 2'));
    await checkForUpdate({ silent: true });
    await installUpdate();
    expect(currentUpdateState()).toEqual({ kind: 'error', message: 'Не удалось установить обновление' });
    expect(commands()).not.toContain('process_restart');
  });
});

describe('controls', () => {
  it('the card hides with «Позже» and the toolbar button brings it back', async () => {
    shell.answers.updater_check = () => offer('0.1.52');
    await checkForUpdate({ silent: true });
    render(
      <>
        <UpdateButton />
        <UpdateCard />
      </>,
    );
    expect(screen.getByRole('status').textContent).toContain('Обновление готово');
    expect(screen.getByRole('status').querySelector('.update-card__notes')!.textContent).toBe(
      'Новые комнаты',
    );
    fireEvent.click(screen.getByText('Позже'));
    expect(screen.queryByRole('status')).toBeNull();
    fireEvent.click(screen.getByText('Обновление 0.1.52'));
    expect(screen.getByRole('status').textContent).toContain('Zeyo 0.1.52');
    expect(screen.getByText('Перезапустить')).toBeTruthy();
  });

  it('in a room the card warns that the restart leaves it; an available update offers «Обновить»', async () => {
    shell.answers.updater_check = () => offer('0.1.52');
    shell.answers.updater_download = () => Promise.reject(new Error('offline'));
    await checkForUpdate({ silent: true });
    room.setState({ room: { room_code: 'VMESTE', room_name: 'Вечер кино' } });
    try {
      render(<UpdateCard />);
      const card = screen.getByRole('status');
      expect(card.querySelector('strong')!.textContent).toBe('Доступно обновление');
      expect(card.querySelector('.update-card__hint')!.textContent).toBe(
        'Перезапуск выведет из комнаты — можно обновиться после просмотра.',
      );
      expect([...card.querySelectorAll('.update-card__actions button')].map((b) => b.textContent)).toEqual([
        'Позже',
        'Обновить',
      ]);
    } finally {
      room.setState({ room: null });
    }
  });

  it('the settings row says what is going on and offers the matching action', async () => {
    const cases: Array<[() => Promise<void>, string, string | null]> = [
      [
        async () => {},
        'Приложение проверяет обновления само — при запуске и раз в час — и скачивает их в фоне.',
        'Проверить',
      ],
      [() => checkForUpdate(), 'Установлена последняя версия', 'Проверить'],
      [
        async () => {
          shell.answers.updater_check = () => offer('0.1.52');
          shell.answers.updater_download = () => Promise.reject(new Error('offline'));
          await checkForUpdate({ silent: true });
        },
        'Доступна версия 0.1.52',
        'Обновить',
      ],
      [
        async () => {
          shell.answers.updater_check = () => offer('0.1.52');
          shell.answers.updater_download = () => 7;
          await checkForUpdate({ silent: true });
        },
        'Версия 0.1.52 скачана и готова к установке',
        'Перезапустить',
      ],
    ];
    for (const [step, text, button] of cases) {
      resetUpdatesForTest();
      await step();
      const view = render(<UpdatesRow />);
      expect(view.container.querySelector('.update-row__status')!.textContent).toBe(text);
      expect(view.container.querySelector('button')?.textContent ?? null).toBe(button);
      view.unmount();
    }
  });

  it('the error banner retries with a visible check', async () => {
    shell.answers.updater_check = () => Promise.reject(new Error('offline'));
    await checkForUpdate();
    render(<UpdateButton />);
    // Said as an error, with the whole sentence at hand when the toolbar shortens it.
    const alert = screen.getByRole('alert');
    expect(alert.className).toContain('update-banner--error');
    expect(within(alert).getByTitle('Не удалось проверить обновления').textContent).toBe(
      'Не удалось проверить обновления',
    );
    shell.answers.updater_check = () => null;
    fireEvent.click(screen.getByText('Повторить'));
    await settle();
    expect(screen.getByText('Последняя версия ✓')).toBeTruthy();
  });
});
