import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act } from '@testing-library/react';
import { SettingsUi } from '../settings/settings-pages';
import { briefRoom, fakeRoomPort } from '../test-support/fake-room';
import { fakeShell } from '../test-support/fake-shell';
import { register } from './register';
import { SystemPage } from './system-page';
import { startTrayHandling } from './tray';

const shell = fakeShell();
const room = fakeRoomPort();

beforeEach(() => {
  shell.install({ keepListeners: true });
  shell.answers = {
    notification_is_permission_granted: () => false,
    notification_request_permission: () => 'denied',
  };
  SettingsUi.setState({ pages: {} });
  room.setState({ room: null });
});
afterEach(() => shell.uninstall());

describe('the tray feature', () => {
  it('adds "Запуск и трей" only where there is a tray', () => {
    shell.uninstall();
    register();
    expect(SettingsUi.getState().pages.system).toBeUndefined();
    shell.install({ keepListeners: true });
    register();
    expect(SettingsUi.getState().pages.system).toBe(SystemPage);
  });

  it('takes the user out of the room when the window hides to the tray', async () => {
    register();
    startTrayHandling();
    room.setState({ room: briefRoom('NIGHT') });
    await act(async () => shell.fire('zeyo-hidden-to-tray', null));
    expect(room.getState().room).toBeNull();
  });
});
