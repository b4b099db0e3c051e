import { describe, expect, it } from 'vitest';
import { NO_PLAYER_HERE, PICKED, badgeText, charCount, followName, readVideoLink } from './create-rules';

describe('the room name follows the video', () => {
  it.each<[string, string, string | null, string, string]>([
    ['an empty name takes the title', '', null, 'Закат', 'Закат'],
    ['a blank name too', '   ', 'Старое', 'Закат', 'Закат'],
    ['a name still equal to the last title', 'Старое', 'Старое', 'Закат', 'Закат'],
    ['an edited name stays', 'Наш вечер', 'Старое', 'Закат', 'Наш вечер'],
    ['a name given on opening stays', 'Дюна', null, 'Закат', 'Дюна'],
  ])('%s', (_name, name, previous, title, result) => {
    expect(followName(name, previous, title)).toBe(result);
  });
});

describe('reading the link field', () => {
  it('gives the type, stored form, title and whether a player can be built', () => {
    expect(readVideoLink(' https://vkvideo.ru/video-1_2 ', null)).toEqual({
      type: 'vk_video',
      link: 'https://vk.com/video_ext.php?oid=-1&id=2&hd=2&autoplay=0',
      title: 'VK Видео',
      embeddable: true,
    });
    expect(readVideoLink('vkvideo.ru/video-1_2', null)).toBeNull();
    expect(readVideoLink('', null)).toBeNull();
  });

  it('takes the title chosen in the picker only for that very address, cut to 100', () => {
    const url = 'https://vkvideo.ru/video-1_2';
    const long = 'Я'.repeat(120);
    expect(readVideoLink(url, { url, title: `  ${long}  ` })?.title).toBe('Я'.repeat(100));
    expect(readVideoLink(url, { url, title: '   ' })?.title).toBe('VK Видео');
    expect(readVideoLink('https://vkvideo.ru/video-3_4', { url, title: 'Другое' })?.title).toBe('VK Видео');
  });

  it('warns that a plain file has no player here, though it is a valid link', () => {
    const direct = readVideoLink('http://127.0.0.1:8787/zeyo-media/evening_walk.webm', null)!;
    expect(direct.title).toBe('Evening walk');
    expect(badgeText(direct)).toBe('Видео по ссылке' + NO_PLAYER_HERE);
    expect(badgeText(readVideoLink('https://rutube.ru/video/abc123/', null)!)).toBe('Rutube' + PICKED);
  });

  it('counts the description in code points', () => {
    expect(charCount('кино 🎬🍿')).toBe(7);
  });
});
