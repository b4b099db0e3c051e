import { readLocal, writeLocal } from '../../kit/local-store';
import { defineStore, type Store } from '../../kit/store';
import { platform } from '../platform';

export interface Prefs {
  accent: number;
  textScale: number;
  chatAvatars: boolean;
  chatTimes: boolean;
  animations: boolean;
  messageSound: boolean;
  profanityFilter: boolean;
  toasts: boolean;
  toastText: boolean;
  closeToTray: boolean;
}

export const PREFS_KEY = 'zeyo.prefs';

export const DEFAULT_PREFS: Readonly<Prefs> = Object.freeze({
  accent: 0,
  textScale: 1,
  chatAvatars: true,
  chatTimes: true,
  animations: true,
  messageSound: false,
  profanityFilter: false,
  toasts: true,
  toastText: true,
  closeToTray: true,
});

const FIELDS = Object.keys(DEFAULT_PREFS) as Array<keyof Prefs>;

/** Start and end of the accent gradient, as red, green, blue. */
export const ACCENTS: ReadonlyArray<readonly [readonly number[], readonly number[]]> = [
  [
    [143, 71, 245],
    [102, 41, 219],
  ],
  [
    [64, 115, 242],
    [41, 77, 199],
  ],
  [
    [56, 179, 115],
    [31, 133, 87],
  ],
  [
    [242, 153, 51],
    [209, 112, 26],
  ],
  [
    [235, 64, 115],
    [189, 36, 87],
  ],
];

export const ZOOMS = [0.9, 1, 1.12] as const;

export const rgb = (c: readonly number[]) => `rgb(${c.join(' ')})`;

/** Stored text → preferences; each field falls back to its default on its own. */
export function parsePrefs(text: string | null): Prefs {
  const out: Prefs = { ...DEFAULT_PREFS };
  let stored: unknown = {};
  try {
    stored = text === null ? {} : JSON.parse(text);
  } catch {
    return out;
  }
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return out;
  const rec = stored as Record<string, unknown>;
  for (const f of FIELDS) {
    if (typeof rec[f] === typeof DEFAULT_PREFS[f]) (out as unknown as Record<string, unknown>)[f] = rec[f];
  }
  if (!Number.isInteger(out.accent) || out.accent < 0 || out.accent >= ACCENTS.length) out.accent = 0;
  if (!Number.isInteger(out.textScale) || out.textScale < 0 || out.textScale > 2) out.textScale = 1;
  return out;
}

const readStored = (): string | null => readLocal(PREFS_KEY);

export function pickPrefs(p: Prefs): Prefs {
  const out = {} as Record<string, unknown>;
  for (const f of FIELDS) out[f] = p[f];
  return out as unknown as Prefs;
}

/** Writes the preferences to the page and to the platform where it has a tray or zoom. `prev` is null at start. */
export function applyPrefs(next: Prefs, prev: Prefs | null): void {
  const root = document.documentElement;
  const [start, end] = ACCENTS[next.accent] ?? ACCENTS[0];
  root.style.setProperty('--accent-start', rgb(start));
  root.style.setProperty('--accent-end', rgb(end));
  root.setAttribute('data-motion', next.animations ? 'on' : 'off');
  const { tray, zoom } = platform();
  if (tray && (!prev || prev.closeToTray !== next.closeToTray)) tray.setCloseToTray(next.closeToTray);
  if (zoom && (!prev || prev.textScale !== next.textScale)) zoom(ZOOMS[next.textScale] ?? 1);
}

export interface PrefsState extends Prefs {
  update(partial: Partial<Prefs>): void;
  /** Reloads the stored preferences and applies them in full (start of every page). */
  start(): void;
}

export interface PrefsDeps {
  /** Puts preferences into effect; `prev` is null when everything is new. */
  apply: (next: Prefs, prev: Prefs | null) => void;
}

export function createPrefsStore({ apply }: PrefsDeps = { apply: applyPrefs }): Store<PrefsState> {
  return defineStore<PrefsState>((set, get) => ({
    ...parsePrefs(readStored()),
    update: (partial) => {
      const prev = pickPrefs(get());
      const next = pickPrefs({ ...prev, ...partial });
      // A full or blocked storage only costs persistence.
      writeLocal(PREFS_KEY, JSON.stringify(next));
      apply(next, prev);
      set(next);
    },
    start: () => {
      const prefs = parsePrefs(readStored());
      set(prefs);
      apply(prefs, null);
    },
  }));
}

export const PrefsStore = createPrefsStore();

export const startPrefs = (): void => PrefsStore.getState().start();

export function usePrefs<T>(selector: (s: PrefsState) => T): T {
  return PrefsStore(selector);
}
