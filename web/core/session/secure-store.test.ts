import { afterEach, expect, it, vi } from 'vitest';
import { SecureStore } from './secure-store';
import { fakeShell } from '../test-support/fake-shell';
import { freshAccount, stubService } from '../test-support/service';

const shell = fakeShell();

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

it('inside the shell keeps secrets in the credential store, never in local storage', async () => {
  const kept = new Map<string, string>();
  shell.install();
  const { calls } = shell;
  shell.answers = {
    secure_set: ({ key, value }) => void kept.set(String(key), String(value)),
    secure_get: ({ key }) => kept.get(String(key)) ?? null,
    secure_delete: ({ key }) => void kept.delete(String(key)),
  };
  await SecureStore.set('auth_token', 'секрет');
  expect(await SecureStore.get('auth_token')).toBe('секрет');
  await SecureStore.delete('auth_token');
  expect(await SecureStore.get('auth_token')).toBeNull();
  expect(calls.map(([c]) => c)).toEqual(['secure_set', 'secure_get', 'secure_delete', 'secure_get']);
  expect(calls[0][1]).toEqual({ key: 'auth_token', value: 'секрет' });
  expect(Object.keys(localStorage)).toEqual([]);
});

it('in a browser keeps them under zeyo.secure. and reads a blocked storage as nothing', async () => {
  await SecureStore.set('auth_token', 't');
  expect(localStorage.getItem('zeyo.secure.auth_token')).toBe('t');
  vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
    throw new DOMException('blocked', 'SecurityError');
  });
  expect(await SecureStore.get('auth_token')).toBeNull();
});

it('a credential store that cannot be read at start means signed out, and says so in the log', async () => {
  const { session: SessionStore } = freshAccount();
  shell.install();
  shell.answers.secure_get = () => {
    throw new Error('Хранилище ключей заперто');
  };
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  stubService({});
  await SessionStore.getState().restore();
  expect(SessionStore.getState().state).toBe('unauthorized');
  expect(warn).toHaveBeenCalledWith('secure store read failed', expect.any(Error));
  expect(vi.mocked(fetch)).not.toHaveBeenCalled();
});
