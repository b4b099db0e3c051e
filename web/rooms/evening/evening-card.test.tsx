import { describe, expect, it, vi } from 'vitest';
import { CARD_FILE, shareableFile } from './evening-card';
import type { EveningCard } from './evening-store';

const card: EveningCard = {
  id: 'e1',
  picture: new Blob([new Uint8Array([0xff, 0xd8, 0xff])]),
  url: 'blob:x',
};

describe('sharing the evening card', () => {
  it.each([
    ['no share at all', {}, false],
    ['share without canShare', { share: vi.fn() }, false],
    ['files refused', { share: vi.fn(), canShare: () => false }, false],
    [
      'canShare throwing',
      {
        share: vi.fn(),
        canShare: () => {
          throw new TypeError('no');
        },
      },
      false,
    ],
    ['files accepted', { share: vi.fn(), canShare: () => true }, true],
  ])('%s', (_name, nav, shares) => {
    const file = shareableFile(card, nav as Partial<Navigator>);
    expect(file !== null).toBe(shares);
    if (file) expect([file.name, file.type]).toEqual([CARD_FILE, 'image/jpeg']);
  });
});
