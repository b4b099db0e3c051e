import { describe, expect, it } from 'vitest';
import { cleanVideoTitle, isPickableVideoPage, siteFromQuery } from './picker-rules';

const hex32 = '0123456789abcdef0123456789ABCDEF';

describe('isPickableVideoPage', () => {
  it.each([
    [`https://rutube.ru/video/${hex32}/`, true],
    [`https://rutube.ru/video/${hex32}`, true],
    [`https://www.RUTUBE.ru/VIDEO/private/${hex32}/`, true],
    [`https://rutube.ru/video/${hex32.slice(1)}/`, false],
    [`https://rutube.ru/video/${hex32}/extra/`, false],
    ['https://rutube.ru/channel/123456/', false],
    [`https://notrutube.ru/video/${hex32}/`, false],
    ['https://vkvideo.ru/video-123456_456239017', true],
    ['https://vk.com/clip-1_2', true],
    ['https://vk.com/video_ext.php?oid=-1&id=2&hash=x', true],
    ['https://vk.com/video_ext.php?oid=-1', false],
    ['https://vk.com/videos-123?z=video-123_456%2Fpl_-123_-2', true],
    ['https://vkvideo.ru/', false],
    ['https://vkvideo.ru/search?q=100%', false],
    ['https://vkvideo.ru/video-1_2?q=100%', true],
    ['https://vkvideo.ru/@channel', false],
    ['https://example.org/video-1_2', false],
    ['not an address', false],
    ['', false],
  ])('%s → %s', (url, pickable) => {
    expect(isPickableVideoPage(url)).toBe(pickable);
  });
});

describe('cleanVideoTitle', () => {
  it.each([
    ['Кот играет на пианино | VK Видео', 'Кот играет на пианино'],
    ['  Фильм — смотреть онлайн | RUTUBE ', 'Фильм'],
    ['Клип | vk', 'Клип'],
    ['Серия 3 – смотреть бесплатно', 'Серия 3'],
    ['VK Видео', null],
    ['  rutube ', null],
    ['Вконтакте', null],
    ['Клип — VK Видео | ВКонтакте', 'Клип'],
    ['', null],
    ['Просто название', 'Просто название'],
  ])('%j → %j', (title, clean) => {
    expect(cleanVideoTitle(title)).toBe(clean);
  });
});

it('reads the site once from the query, VK unless it says rutube', () => {
  expect(siteFromQuery('?site=rutube')).toBe('rutube');
  expect(siteFromQuery('?site=vk')).toBe('vk');
  expect(siteFromQuery('?site=youtube')).toBe('vk');
  expect(siteFromQuery('')).toBe('vk');
});
