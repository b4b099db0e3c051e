// The access and start choices of the create page, remembered between creations.
import { readLocal, writeLocal } from '../../kit/local-store';

export const DRAFT_SETTINGS_KEY = 'zeyo.roomDraftSettings';

export const START_MOMENTS = [
  { id: 0, label: 'С начала' },
  { id: 60, label: 'С 1:00' },
  { id: 300, label: 'С 5:00' },
  { id: 600, label: 'С 10:00' },
] as const;

export type StartOffset = (typeof START_MOMENTS)[number]['id'];

export interface DraftSettings {
  isPublic: boolean;
  startOffset: StartOffset;
}

export const DEFAULT_DRAFT: DraftSettings = { isPublic: true, startOffset: 0 };

const isStartOffset = (v: unknown): v is StartOffset => START_MOMENTS.some((m) => m.id === v);

/** What was chosen last time; anything unreadable or unknown reads as the default. */
export function readDraftSettings(): DraftSettings {
  let stored: unknown;
  try {
    stored = JSON.parse(readLocal(DRAFT_SETTINGS_KEY) ?? 'null');
  } catch {
    return DEFAULT_DRAFT;
  }
  if (typeof stored !== 'object' || stored === null) return DEFAULT_DRAFT;
  const { isPublic, startOffset } = stored as Record<string, unknown>;
  return {
    isPublic: typeof isPublic === 'boolean' ? isPublic : DEFAULT_DRAFT.isPublic,
    startOffset: isStartOffset(startOffset) ? startOffset : DEFAULT_DRAFT.startOffset,
  };
}

export function writeDraftSettings(settings: DraftSettings): void {
  writeLocal(DRAFT_SETTINGS_KEY, JSON.stringify(settings));
}
