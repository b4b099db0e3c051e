import { describe, expect, it } from 'vitest';
import type { Room, SourceType } from '../types';
import {
  buildEmbed,
  deriveTitle,
  detectSourceType,
  directPlayable,
  isHlsLink,
  normaliseLink,
  parseWebLink,
  playbackSource,
  roomSourceType,
  SOURCE_LABELS,
  sourceLabel,
  youtubeThumbnail,
} from './links';

const ORIGIN = 'http://127.0.0.1:8787';
const url = (text: string) => {
  const parsed = parseWebLink(text);
  if (!parsed) throw new Error(`not a web link: ${text}`);
  return parsed;
};

describe('labels and playback sources', () => {
  it.each([
    ['direct_url', 'Видео по ссылке', 'direct'],
    ['vk_video', 'VK Видео', 'vk'],
    ['rutube_video', 'Rutube', 'rutube'],
    ['youtube_video', 'YouTube', 'direct'],
    ['yandex_video', 'Яндекс Видео', 'direct'],
    ['unknown', 'Видео', 'direct'],
    ['tiktok', 'Видео', 'direct'],
    // Names an object inherits are not labels.
    ['constructor', 'Видео', 'direct'],
    ['__proto__', 'Видео', 'direct'],
  ])('%s', (type, label, source) => {
    expect(sourceLabel(type)).toBe(label);
    expect(playbackSource(type)).toBe(source);
  });
});

describe('parseWebLink', () => {
  it.each([
    ['  https://vkvideo.ru/video-1_2  ', 'https://vkvideo.ru/video-1_2'],
    ['http://127.0.0.1:8787/a.webm', 'http://127.0.0.1:8787/a.webm'],
    ['vkvideo.ru/video-1_2', null],
    ['ftp://example.org/a.mp4', null],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['https://', null],
    ['', null],
  ])('%j', (text, href) => {
    expect(parseWebLink(text)?.href ?? null).toBe(href);
  });
});

describe('detectSourceType', () => {
  it.each([
    ['https://vk.com/video-22822305_456239018', 'vk_video'],
    ['https://m.vk.com/clip123_45', 'vk_video'],
    ['https://vkvideo.ru/video-1_2', 'vk_video'],
    ['https://VK.RU/video-1_2', 'vk_video'],
    ['https://rutube.ru/video/abc/', 'rutube_video'],
    ['https://www.youtube.com/watch?v=dQw4w9WgXcQ', 'youtube_video'],
    ['https://youtu.be/dQw4w9WgXcQ', 'youtube_video'],
    ['https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ', 'youtube_video'],
    ['https://dzen.ru/video/watch/abc', 'yandex_video'],
    ['https://zen.yandex.ru/video/watch/abc', 'yandex_video'],
    ['https://yandex.ru/video/preview/123', 'yandex_video'],
    ['https://yandex.com/video/preview/123', 'yandex_video'],
    ['https://yandex.ru/search/?text=video', 'direct_url'],
    ['https://yandex.ru/videos', 'direct_url'],
    ['http://127.0.0.1:8787/zeyo-media/clip-120s.webm', 'direct_url'],
    // A site's name inside the path or in a look-alike host is not that site.
    ['https://cdn.example.org/rutube-intro.mp4', 'direct_url'],
    ['https://example.org/watch?from=youtube.com', 'direct_url'],
    ['https://notvk.com/video-1_2', 'direct_url'],
    ['https://vk.com.evil.org/video-1_2', 'direct_url'],
    ['https://myrutube.ru/video/abc/', 'direct_url'],
    // Not an address at all.
    ['vk.com/video-1_2', 'direct_url'],
    ['просто текст', 'direct_url'],
  ])('%s → %s', (link, type) => {
    expect(detectSourceType(link)).toBe(type);
  });
});

describe('normaliseLink', () => {
  it.each([
    // VK: owner and clip from the path, hash kept when it is a plain token.
    [
      'vk_video',
      'https://vkvideo.ru/video-22822305_456239018?hash=ab_C-9&list=x',
      'https://vk.com/video_ext.php?oid=-22822305&id=456239018&hd=2&autoplay=0&hash=ab_C-9',
    ],
    ['vk_video', 'https://vk.com/clip5_6', 'https://vk.com/video_ext.php?oid=5&id=6&hd=2&autoplay=0'],
    [
      'vk_video',
      'https://vk.com/search?z=video%2D7_8%2Fpl',
      'https://vk.com/video_ext.php?oid=-7&id=8&hd=2&autoplay=0',
    ],
    [
      'vk_video',
      'https://vk.com/video-1_2?hash=a"b',
      'https://vk.com/video_ext.php?oid=-1&id=2&hd=2&autoplay=0',
    ],
    ['vk_video', ' https://vk.com/video_ext.php?oid=1&id=2 ', 'https://vk.com/video_ext.php?oid=1&id=2'],
    ['vk_video', 'https://vk.com/feed', 'https://vk.com/feed'],
    // Broken percent-encoding: read undecoded.
    [
      'vk_video',
      'https://vk.com/video-1_2?x=%E0%A4%A',
      'https://vk.com/video_ext.php?oid=-1&id=2&hd=2&autoplay=0',
    ],
    // Rutube: private videos, shorts, the p parameter, embed links kept.
    [
      'rutube_video',
      'https://rutube.ru/video/private/abc123/?p=x y',
      'https://rutube.ru/play/embed/abc123/?p=x%20y',
    ],
    ['rutube_video', 'https://rutube.ru/video/private/abc123/', 'https://rutube.ru/play/embed/abc123'],
    ['rutube_video', 'https://rutube.ru/Video/def456/', 'https://rutube.ru/play/embed/def456'],
    ['rutube_video', 'https://rutube.ru/shorts/s1/', 'https://rutube.ru/play/embed/s1'],
    ['rutube_video', 'https://rutube.ru/play/embed/abc/?p=1', 'https://rutube.ru/play/embed/abc/?p=1'],
    ['rutube_video', 'https://rutube.ru/channel/1/', 'https://rutube.ru/channel/1/'],
    // YouTube: every id position, the start offset in both forms.
    [
      'youtube_video',
      'https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=1h2m3s',
      'https://www.youtube.com/embed/dQw4w9WgXcQ?playsinline=1&rel=0&start=3723',
    ],
    [
      'youtube_video',
      'https://youtu.be/abc_DEF-1?t=0',
      'https://www.youtube.com/embed/abc_DEF-1?playsinline=1&rel=0',
    ],
    [
      'youtube_video',
      'https://youtu.be/abc?start=90',
      'https://www.youtube.com/embed/abc?playsinline=1&rel=0&start=90',
    ],
    [
      'youtube_video',
      'https://youtube.com/shorts/xyz?t=2M5S',
      'https://www.youtube.com/embed/xyz?playsinline=1&rel=0&start=125',
    ],
    ['youtube_video', 'https://youtube.com/live/L1', 'https://www.youtube.com/embed/L1?playsinline=1&rel=0'],
    ['youtube_video', 'https://youtube.com/v/V1', 'https://www.youtube.com/embed/V1?playsinline=1&rel=0'],
    ['youtube_video', 'https://www.youtube.com/feed', 'https://www.youtube.com/feed'],
    // Other types, and text that is no address, are stored trimmed.
    ['direct_url', '  https://example.org/a.mp4 ', 'https://example.org/a.mp4'],
    ['vk_video', '  vk.com/video-1_2 ', 'vk.com/video-1_2'],
  ])('%s %s', (type, link, stored) => {
    expect(normaliseLink(link, type)).toBe(stored);
  });
});

describe('deriveTitle', () => {
  it.each([
    ['https://example.org/media/evening_walk-home.mp4', 'direct_url', 'Evening walk home'],
    ['https://example.org/media/ab.mp4', 'direct_url', 'Видео по ссылке'],
    ['https://example.org/', 'direct_url', 'Видео по ссылке'],
    ['https://example.org/media/12_34.mp4', 'direct_url', 'Видео по ссылке'],
    ['https://example.org/%D1%91%D0%BB%D0%BA%D0%B0.webm', 'direct_url', 'Ёлка'],
    ['https://example.org/.hidden', 'direct_url', '.hidden'],
    ['https://example.org/a/bad%E0%A4%A-name.mp4', 'unknown', 'Bad%E0%A4%A name'],
    ['https://vkvideo.ru/video-1_2', 'vk_video', 'VK Видео'],
    ['https://rutube.ru/video/abc', 'rutube_video', 'Rutube'],
  ])('%s', (link, type, title) => {
    expect(deriveTitle(url(link), type)).toBe(title);
  });

  it('falls back to the label past the maximum, counting code points', () => {
    const emoji = 'https://example.org/' + encodeURIComponent('аб😀') + '.mp4';
    // Three code points but four UTF-16 units: fits a maximum of 3.
    expect(deriveTitle(url(emoji), 'direct_url', 3)).toBe('Аб😀');
    expect(deriveTitle(url('https://example.org/abcd.mp4'), 'direct_url', 3)).toBe('Видео по ссылке');
  });
});

describe('roomSourceType', () => {
  const room = (over: Partial<Room>): Room => ({
    room_id: '1',
    room_code: 'KINO9',
    room_name: '',
    description: null,
    owner_id: 'u',
    is_locked: false,
    is_public: true,
    current_media: null,
    video_url: null,
    playback_source: 'direct',
    ...over,
  });
  const media = (source_type: SourceType, source_value = '') => ({
    id: 'm',
    source_type,
    source_value,
    title: null,
    thumbnail_url: null,
  });

  it.each([
    [
      'media type wins',
      room({ current_media: media('youtube_video'), playback_source: 'vk' }),
      'youtube_video',
    ],
    [
      'playback source, any case',
      room({ current_media: media('direct_url'), playback_source: 'VK' }),
      'vk_video',
    ],
    ['rutube playback', room({ playback_source: 'rutube' }), 'rutube_video'],
    [
      'media link detected',
      room({ current_media: media('unknown', 'https://youtu.be/x'), video_url: 'https://rutube.ru/video/a' }),
      'youtube_video',
    ],
    ['room link detected', room({ video_url: 'https://rutube.ru/video/a' }), 'rutube_video'],
    ['no link', room({}), 'direct_url'],
  ])('%s', (_name, r, type) => {
    expect(roomSourceType(r)).toBe(type);
  });
});

describe('buildEmbed', () => {
  it.each([
    [
      'VK clip with hash',
      'https://vk.com/video_ext.php?oid=-22822305&id=456239018&hd=2&autoplay=0&hash=ab_C-9',
      {
        provider: 'vk',
        src: 'https://vk.com/video_ext.php?oid=-22822305&id=456239018&hd=2&js_api=1&hash=ab_C-9',
      },
    ],
    [
      'VK page link',
      'https://vkvideo.ru/video-1_2',
      { provider: 'vk', src: 'https://vk.com/video_ext.php?oid=-1&id=2&hd=2&js_api=1' },
    ],
    [
      'VK ext page without id falls back to the path',
      'https://vk.com/video_ext.php?oid=5&z=video5_6',
      { provider: 'vk', src: 'https://vk.com/video_ext.php?oid=5&id=6&hd=2&js_api=1' },
    ],
    ['VK file link', 'https://vk.com/some/video-1_2.mp4', null],
    ['VK link without a clip', 'https://vk.com/feed', null],
    [
      'Rutube private (stored form)',
      'https://rutube.ru/play/embed/abc123',
      { provider: 'rutube', src: 'https://rutube.ru/play/embed/abc123/' },
    ],
    [
      'Rutube with p',
      'https://rutube.ru/video/private/abc/?p=k1_x&b=2',
      { provider: 'rutube', src: 'https://rutube.ru/play/embed/abc/?p=k1_x' },
    ],
    [
      'Rutube page',
      'https://rutube.ru/video/def/',
      { provider: 'rutube', src: 'https://rutube.ru/play/embed/def/' },
    ],
    [
      'YouTube drops the start offset',
      'https://www.youtube.com/embed/dQw4w9WgXcQ?playsinline=1&rel=0&start=3723',
      {
        provider: 'youtube',
        src: `https://www.youtube.com/embed/dQw4w9WgXcQ?playsinline=1&rel=0&enablejsapi=1&origin=${encodeURIComponent(ORIGIN)}`,
      },
    ],
    ['YouTube v with bad characters', 'https://www.youtube.com/watch?v=a%22b', null],
    ['plain file', 'http://127.0.0.1:8787/zeyo-media/clip-120s.webm', null],
    ['CDN file named after a site', 'https://cdn.example.org/rutube-intro', null],
    ['not an address', 'vk.com/video-1_2', null],
  ])('%s', (_name, link, target) => {
    expect(buildEmbed(link, ORIGIN)).toEqual(target);
  });
});

describe('directPlayable and isHlsLink', () => {
  it.each([
    ['https://example.org/FILM.MP4?x=1', 'vk_video', true, false],
    ['https://example.org/film.mp4/', 'vk_video', false, false],
    ['https://example.org/film.mp4/', 'direct_url', true, false],
    ['HTTP://example.org/live.M3U8#t', null, true, true],
    ['https://example.org/live.m3u8x', null, false, false],
    ['https://example.org/a.m4v', undefined, true, false],
    ['ftp://example.org/a.mp4', 'direct_url', false, false],
    ['example.org/a.mp4', 'direct_url', false, false],
  ])('%s (%s)', (link, type, playable, hls) => {
    expect(directPlayable(link, type)).toBe(playable);
    expect(isHlsLink(link)).toBe(hls);
  });
});

describe('youtubeThumbnail', () => {
  it.each([
    ['https://youtu.be/abc_1', 'https://i.ytimg.com/vi/abc_1/hqdefault.jpg'],
    ['https://www.youtube.com/watch?v=q-Q', 'https://i.ytimg.com/vi/q-Q/hqdefault.jpg'],
    ['https://www.youtube.com/shorts/s1', 'https://i.ytimg.com/vi/s1/hqdefault.jpg'],
    ['https://www.youtube.com/watch?v=a%2Fb', null],
    ['https://www.youtube.com/', null],
    ['https://example.org/watch?v=abc', null],
  ])('%s', (link, image) => {
    expect(youtubeThumbnail(url(link))).toBe(image);
  });
});

// A small seeded generator, so a failing input can be replayed.
function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe('no link function throws', () => {
  const pieces = [
    'https://',
    'http://',
    'vk.com',
    'vkvideo.ru',
    'rutube.ru',
    'youtu.be',
    'youtube.com',
    'dzen.ru',
    'yandex.ru',
    'example.org',
    'пример.рф',
    'xn--',
    '/',
    '/video',
    '/video-1_2',
    'clip5_6',
    '/private',
    '/play/embed/',
    '/shorts/',
    '/embed/',
    '/watch',
    '?v=',
    '?t=',
    '&start=',
    '1h2m3s',
    '?p=',
    '&hash=',
    'video_ext.php?oid=',
    '&id=',
    '%',
    '%E0%A4%A',
    '%zz',
    '%00',
    '#',
    '.mp4',
    '.m3u8',
    '.webm',
    ' ',
    '\t',
    '😀',
    '\u0000',
    '\uD800',
    'ё',
    '..',
    '@',
    ':',
    '[::1]',
    '99999999999999999999',
    '-',
    '_',
  ];
  const random = mulberry32(20261214);
  const pick = () => pieces[Math.floor(random() * pieces.length)];
  const randomText = () => {
    const n = 1 + Math.floor(random() * 12);
    let s = '';
    for (let i = 0; i < n; i++) {
      s += random() < 0.2 ? String.fromCharCode(Math.floor(random() * 0x10000)) : pick();
    }
    return s;
  };
  const inputs = [
    ...Array.from({ length: 2000 }, randomText),
    'https://vk.com/video-1_2?hash=' + 'a'.repeat(200_000),
    'https://example.org/' + '%'.repeat(100_000) + '.mp4',
    'https://youtube.com/watch?t=' + '1h'.repeat(50_000) + '&v=x',
    'https://' + 'я'.repeat(60) + '.рф/' + 'ё'.repeat(10_000),
  ];
  const types = [...Object.keys(SOURCE_LABELS), 'toString', ''];

  it('on random, broken and huge input', () => {
    for (const text of inputs) {
      const parsed = parseWebLink(text);
      const type = detectSourceType(text);
      expect(Object.keys(SOURCE_LABELS)).toContain(type);
      for (const t of types) expect(typeof normaliseLink(text, t)).toBe('string');
      const embed = buildEmbed(text, ORIGIN);
      if (embed) expect(embed.src).toMatch(/^https:\/\//);
      expect(typeof directPlayable(text, type)).toBe('boolean');
      expect(typeof isHlsLink(text)).toBe('boolean');
      expect(typeof roomSourceType({ current_media: null, video_url: text, playback_source: text })).toBe(
        'string',
      );
      if (parsed) {
        for (const t of types) expect(deriveTitle(parsed, t).length).toBeGreaterThan(0);
        const thumb = youtubeThumbnail(parsed);
        if (thumb) expect(thumb).toMatch(/^https:\/\/i\.ytimg\.com\/vi\/[\w-]+\/hqdefault\.jpg$/);
      }
    }
  });
});
