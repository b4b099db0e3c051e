import { describe, expect, it } from 'vitest';
import { DRAFT_SETTINGS_KEY, readDraftSettings, writeDraftSettings } from './draft-settings';

describe('remembered access and start choices', () => {
  it.each<[string, string | null, { isPublic: boolean; startOffset: number }]>([
    ['nothing stored', null, { isPublic: true, startOffset: 0 }],
    ['both stored', '{"isPublic":false,"startOffset":300}', { isPublic: false, startOffset: 300 }],
    [
      'an offset that is no choice',
      '{"isPublic":false,"startOffset":120}',
      { isPublic: false, startOffset: 0 },
    ],
    ['an offset as text', '{"startOffset":"60"}', { isPublic: true, startOffset: 0 }],
    ['access as text', '{"isPublic":"false","startOffset":600}', { isPublic: true, startOffset: 600 }],
    ['not JSON', '{isPublic:false', { isPublic: true, startOffset: 0 }],
    ['JSON null', 'null', { isPublic: true, startOffset: 0 }],
    ['an array', '[false, 60]', { isPublic: true, startOffset: 0 }],
  ])('%s', (_name, stored, read) => {
    if (stored !== null) localStorage.setItem(DRAFT_SETTINGS_KEY, stored);
    expect(readDraftSettings()).toEqual(read);
  });

  it('reads back what was written', () => {
    writeDraftSettings({ isPublic: false, startOffset: 60 });
    expect(JSON.parse(localStorage.getItem(DRAFT_SETTINGS_KEY)!)).toEqual({
      isPublic: false,
      startOffset: 60,
    });
    expect(readDraftSettings()).toEqual({ isPublic: false, startOffset: 60 });
  });
});
