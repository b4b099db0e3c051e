import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platform, UpdaterFailure } from './platform';
import { invoke, listen, ShellError } from './shell';
import { MalformedAnswer, answerReaders, readProgress } from './shell-wires';
import { fakeShell } from './test-support/fake-shell';

const shell = fakeShell();
beforeEach(() => shell.install());
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('reading shell answers', () => {
  it.each<[string, unknown, unknown]>([
    ['updater_check', null, null],
    ['updater_check', { rid: 3, version: '0.1.52', body: 7 }, { rid: 3, version: '0.1.52', body: null }],
    ['updater_download', 5, 5],
    ['secure_get', 42, null],
    ['app_version', '', null],
    ['autostart_is_enabled', 'yes', false],
    ['deep_link_get_current', ['zeyo://a', 1, null], ['zeyo://a']],
    ['deep_link_get_current', 'zeyo://a', []],
  ])('%s answering %j reads as %j', (command, raw, read) => {
    expect(answerReaders[command as keyof typeof answerReaders](raw)).toEqual(read);
  });

  it.each<[string, unknown]>([
    ['updater_check', { rid: '3', version: '0.1.52' }],
    ['updater_check', { rid: 3 }],
    ['updater_download', '5'],
    ['updater_download', 1.5],
  ])('%s answering %j is refused', (command, raw) => {
    expect(() => answerReaders[command as keyof typeof answerReaders](raw)).toThrow(MalformedAnswer);
  });

  it.each<[unknown, unknown]>([
    [
      { event: 'Started', data: { contentLength: 1000 } },
      { event: 'Started', contentLength: 1000 },
    ],
    [
      { event: 'Started', data: {} },
      { event: 'Started', contentLength: null },
    ],
    [
      { event: 'Progress', data: { chunkLength: 300 } },
      { event: 'Progress', chunkLength: 300 },
    ],
    [{ event: 'Progress', data: { chunkLength: -1 } }, undefined],
    [{ event: 'Finished' }, { event: 'Finished' }],
    [{ event: 'Paused' }, undefined],
    ['Started', undefined],
  ])('progress %j reads as %j', (raw, read) => {
    expect(readProgress(raw)).toEqual(read);
  });
});

describe('the door', () => {
  it('sends the arguments, refuses with the shell text and reads the answer', async () => {
    shell.answers.secure_set = () => null;
    shell.answers.secure_get = () => {
      throw new Error('Couldn’t access platform secure storage: the keyring is locked');
    };
    await invoke('secure_set', { key: 'k', value: 'v' });
    const refused = await invoke('secure_get', { key: 'k' }).catch((e: unknown) => e);
    expect(refused).toBeInstanceOf(ShellError);
    expect(refused).toMatchObject({
      command: 'secure_get',
      message: 'Couldn’t access platform secure storage: the keyring is locked',
    });
    expect(shell.calls).toEqual([
      ['secure_set', { key: 'k', value: 'v' }],
      ['secure_get', { key: 'k' }],
    ]);
    // @ts-expect-error a secret without its value does not compile
    void invoke('secure_set', { key: 'k' }).catch(() => {});
    // @ts-expect-error nor does a command the shell does not have
    void invoke('secure_list').catch(() => {});
  });

  it('drops a malformed event payload with a warning and passes good ones on', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const picked = vi.fn();
    listen('media-picked', picked);
    shell.fire('media-picked', { title: 'без адреса' });
    shell.fire('media-picked', { url: 'https://rutube.ru/video/1/', title: 5 });
    expect(picked.mock.calls).toEqual([[{ url: 'https://rutube.ru/video/1/', title: '' }]]);
    expect(warn).toHaveBeenCalledWith('shell event dropped', 'media-picked');
  });
});

describe('updater failures', () => {
  it.each<[string, UpdaterFailure['reason']]>([
    ['The signature does not match the downloaded file', 'signature'],
    ['The update signature cannot be checked: this build has no update public key', 'signature'],
    ['The signature was made with another key than this build trusts', 'signature'],
    ['Download request failed with status: 500', 'failed'],
    ['the `signature` field was not set on the updater response', 'failed'],
  ])('%s → %s', async (text, reason) => {
    shell.answers.updater_download = () => {
      throw new Error(text);
    };
    const failure = await platform()
      .updater!.download(1, () => {})
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(UpdaterFailure);
    expect(failure).toMatchObject({ reason, message: text });
  });
});
