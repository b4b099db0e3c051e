import { describe, expect, it } from 'vitest';
import { androidIntentUrl, parsePreview, peopleWord } from './invite-hero';

describe('invitation hero helpers', () => {
  it.each<[number, string]>([
    [2, 'человека'],
    [4, 'человека'],
    [5, 'человек'],
    [11, 'человек'],
    [12, 'человек'],
    [14, 'человек'],
    [21, 'человек'],
    [22, 'человека'],
    [112, 'человек'],
    [123, 'человека'],
  ])('%i %s', (n, word) => {
    expect(peopleWord(n)).toBe(word);
  });

  it('reads a preview defensively: blanks are absent, only a true lock locks', () => {
    expect(
      parsePreview({ is_locked: 'yes', room_name: '  ', host_name: ' Аня ', participants_count: '3' }),
    ).toEqual({
      is_locked: false,
      thumbnail_url: null,
      media_title: null,
      room_name: null,
      host_name: 'Аня',
      participants_count: null,
    });
    expect(parsePreview('nope')).toBeNull();
  });

  it('builds the Android intent for a room code or a meeting', () => {
    expect(androidIntentUrl({ code: 'ABC_1', meetId: null }, 'https://zeyo.ru')).toBe(
      'intent://join?code=ABC_1#Intent;scheme=zeyo;package=ru.tarnwell.duomir;S.browser_fallback_url=https%3A%2F%2Fzeyo.ru%2Fdownload;end',
    );
    expect(androidIntentUrl({ code: null, meetId: 'Ab12Cd34Ef56' }, 'http://127.0.0.1:8787')).toBe(
      'intent://join?meet=Ab12Cd34Ef56#Intent;scheme=zeyo;package=ru.tarnwell.duomir;S.browser_fallback_url=http%3A%2F%2F127.0.0.1%3A8787%2Fdownload;end',
    );
  });
});
