import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fakeShell } from '../test-support/fake-shell';
import { platform } from './index';

const shell = fakeShell();

beforeEach(() => {
  shell.install();
  shell.answers.process_restart = () => null;
});
afterEach(() => shell.uninstall());

describe('restart after an update', () => {
  it.each([
    ['restarts where the installer needs it', undefined, ['process_restart']],
    ['stays running on Linux, whose installer got the package', 'linux', []],
  ])('%s', async (_what, system, sent) => {
    if (system) window.__ZEYO_BRIDGE__ = { ...window.__ZEYO_BRIDGE__!, system };
    await platform().updater!.restart();
    expect(shell.commands()).toEqual(sent);
  });
});
