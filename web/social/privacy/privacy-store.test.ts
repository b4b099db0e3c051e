import { describe, expect, it, vi } from 'vitest';
import { createListeners } from '../../kit/listeners';
import { deferred } from '../../kit/testing/deferred';
import { createPrivacyStore } from './privacy-store';
import { parsePrivacy, type Privacy } from './types';

const record = (over: Partial<Privacy> = {}): Privacy => ({
  privacy_dm: 'all',
  privacy_invite: 'friends',
  content_prefs: ['movies'],
  show_activity: true,
  ...over,
});

function setup(start: Privacy | null = record()) {
  const account = createListeners();
  const api = {
    privacy: vi.fn(async () => start ?? record()),
    setPrivacy: vi.fn(async (body: Record<string, unknown>) => ({ ...record(), ...body }) as Privacy),
  };
  const store = createPrivacyStore({ api, onAccountChange: account.add });
  return { store, api, account };
}

describe('privacy store', () => {
  it('leaves out who may invite when it is not known, and sends nothing before the record loaded', async () => {
    const { store, api } = setup(record({ privacy_invite: null }));
    await store.getState().change({ show_activity: false });
    expect(api.setPrivacy).not.toHaveBeenCalled();
    await store.getState().load();
    await store.getState().change({ privacy_dm: 'none', content_prefs: ['movies'] });
    expect(api.setPrivacy).toHaveBeenCalledWith({ privacy_dm: 'none' });
  });

  it('a load on its way does not put the old record over a change', async () => {
    const { store, api } = setup();
    await store.getState().load();
    const late = deferred<Privacy>();
    api.privacy.mockReturnValueOnce(late.promise);
    const loading = store.getState().load();
    await store.getState().change({ show_activity: false });
    late.resolve(record());
    await loading;
    expect(store.getState().record?.show_activity).toBe(false);
  });

  it('drops an answer that comes after another account signed in', async () => {
    const { store, api, account } = setup();
    await store.getState().load();
    const answer = deferred<Privacy>();
    api.setPrivacy.mockReturnValueOnce(answer.promise);
    const saving = store.getState().change({ privacy_dm: 'none' });
    account.emit();
    answer.reject(new Error('late'));
    await saving;
    expect(store.getState()).toMatchObject({ status: 'idle', record: null, saving: false, saveError: null });
  });
});

describe('privacy record', () => {
  it.each<[unknown, Partial<Privacy> | null]>([
    [
      { privacy_dm: 'following', privacy_invite: 'following' },
      { privacy_dm: 'friends', privacy_invite: 'following' },
    ],
    [
      { privacy_dm: 'strangers', privacy_invite: '<x>' },
      { privacy_dm: null, privacy_invite: null },
    ],
    [{ content_prefs: ['anime', 'anime', 'games', 'series'] }, { content_prefs: ['series', 'anime'] }],
    [
      { content_prefs: 'anime', show_activity: 'no' },
      { content_prefs: [], show_activity: true },
    ],
    [{ show_activity: false }, { show_activity: false }],
    [[], null],
  ])('%o reads as %o', (raw, expected) => {
    const parsed = parsePrivacy(raw);
    if (expected === null) expect(parsed).toBeNull();
    else expect(parsed).toMatchObject(expected);
  });
});
