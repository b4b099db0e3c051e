import { describe, expect, it } from 'vitest';
import { findInviteCode } from './invite-code';

const hosts = ['zeyo.ru', 'зейо.рф', 'xn--e1adhu.xn--p1ai'];

describe('findInviteCode', () => {
  it.each<[string, string | null]>([
    ['zeyo://join?code=ABC123', 'ABC123'],
    ['ZEYO://JOIN?Code=abc123', 'ABC123'],
    ['zeyo://join?from=dm&x=1&code=mov_ie-1', 'MOV_IE-1'],
    ['zeyo://room/abc', 'ABC'],
    ['zeyo://room?ref=tg&code=night', 'NIGHT'],
    ['заходи: https://zeyo.ru/join?code=kino42 скорее', 'KINO42'],
    ['http://зейо.рф/room/kino42', 'KINO42'],
    ['https://ЗЕЙО.РФ/room?code=kino42', 'KINO42'],
    ['https://xn--e1adhu.xn--p1ai/join?code=kino42', 'KINO42'],
    ['first zeyo://room/one then zeyo://room/two', 'ONE'],
    ['zeyo://room/ab', null],
    ['zeyo://room/abcdefghijklmnopq', null],
    ['zeyo://room/abcdefghijklmnop', 'ABCDEFGHIJKLMNOP'],
    ['https://evil.example/join?code=abc123', null],
    ['https://zeyo.ru.evil.example/join?code=abc123', null],
    ['zeyo://join?note=a b&code=abc123', null],
    ['просто текст про комнату', null],
  ])('%s → %s', (text, code) => {
    expect(findInviteCode(text, hosts)).toBe(code);
  });
});
