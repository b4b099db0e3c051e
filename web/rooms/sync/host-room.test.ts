import { describe, expect, it } from 'vitest';
import { choosePlayer, playerKey } from './host-room';

describe('choosing the player', () => {
  it.each<[string | null, string | null, string]>([
    [null, null, 'none'],
    ['', 'direct_url', 'none'],
    ['https://cdn.example.org/a.MP4?x=1', null, 'direct'],
    ['https://cdn.example.org/live/index.m3u8', 'unknown', 'direct'],
    ['https://cdn.example.org/watch/', 'direct_url', 'direct'],
    ['https://cdn.example.org/watch/', 'unknown', 'unsupported'],
    ['https://rutube.ru/video/abc123/', 'rutube_video', 'official'],
    ['https://dzen.ru/video/watch/1', 'yandex_video', 'unsupported'],
    ['ftp://cdn.example.org/a.mp4', 'direct_url', 'unsupported'],
  ])('%s (%s) → %s', (link, type, kind) => expect(choosePlayer(link, type).kind).toBe(kind));

  it('needs a new official player on a new VK session, and a direct one only on a new link', () => {
    const official = choosePlayer('https://rutube.ru/video/abc123/', 'rutube_video');
    const direct = choosePlayer('https://cdn.example.org/a.mp4', null);
    expect(playerKey(official, 1)).not.toBe(playerKey(official, 2));
    expect(playerKey(direct, 1)).toBe(playerKey(direct, 2));
    expect(playerKey(direct, 1)).not.toBe(playerKey(choosePlayer('https://cdn.example.org/b.mp4', null), 1));
  });
});
