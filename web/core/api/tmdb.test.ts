import { expect, it } from 'vitest';
import { tmdbImageUrl } from './tmdb';

const PROXY = 'http://127.0.0.1:8787/zeyo-api/tmdb/image/';

it.each([
  ['w500', '/kqjL17yufvn9OVLyXYpvtyrFfak.jpg', `${PROXY}w500/kqjL17yufvn9OVLyXYpvtyrFfak.jpg`],
  [
    'w500',
    'https://image.tmdb.org/t/p/w780/kqjL17yufvn9OVLyXYpvtyrFfak.jpg',
    `${PROXY}w500/kqjL17yufvn9OVLyXYpvtyrFfak.jpg`,
  ],
  ['w185', ' w300/a.jpg ', `${PROXY}w185/a.jpg`],
  ['w300', 'https://cdn.example.org/poster.webp', 'https://cdn.example.org/poster.webp'],
  ['w500', '   ', null],
  ['w500', null, null],
] as const)('tmdbImageUrl(%s, %j) → %s', (size, path, url) => {
  expect(tmdbImageUrl(size, path)).toBe(url);
});
