import { readLocal, writeLocal } from '../../kit/local-store';
import { defineStore, type Store } from '../../kit/store';
import { platform } from '../platform';
import type { KeptTheme } from '../platform/platform';

/** 0 follows the system, 1 dark, 2 light. */
export type ThemeChoice = 0 | 1 | 2;
export type Theme = 'dark' | 'light';

export const THEME_KEY = 'zeyo.themeChoiceIndex';

export function parseThemeChoice(text: string | null): ThemeChoice {
  const n = text === null || text.trim() === '' ? NaN : Number(text);
  return n === 0 || n === 2 ? n : 1;
}

export function shownTheme(choice: ThemeChoice, systemLight: boolean): Theme {
  return choice === 2 || (choice === 0 && systemLight) ? 'light' : 'dark';
}

const lightQuery = () =>
  typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-color-scheme: light)') : null;

export interface ThemeState {
  themeChoice: ThemeChoice;
  /** The room screen is always dark; the chosen theme comes back when the room is left. */
  forcedDark: boolean;
  setThemeChoice(choice: ThemeChoice): void;
  forceDark(on: boolean): void;
  /** Writes the theme shown now onto the page. */
  apply(): void;
  /** Reads the stored choice, applies it and follows the system's scheme while the choice is "system". */
  start(): void;
}

const readChoice = (): ThemeChoice => parseThemeChoice(readLocal(THEME_KEY));

const KEPT: Record<ThemeChoice, KeptTheme> = { 0: 'system', 1: 'dark', 2: 'light' };
// The shell opens its next window in this theme's colour (the room's forced dark is not a choice).
const keep = (choice: ThemeChoice) => platform().keepTheme?.(KEPT[choice]);

export function createThemeStore(): Store<ThemeState> {
  let stopFollowing: (() => void) | null = null;
  return defineStore<ThemeState>((set, get) => ({
    themeChoice: readChoice(),
    forcedDark: false,
    setThemeChoice: (choice) => {
      // A storage that refuses still leaves the choice in force for this page.
      writeLocal(THEME_KEY, String(choice));
      set({ themeChoice: choice });
      get().apply();
      keep(choice);
    },
    forceDark: (on) => {
      if (get().forcedDark === on) return;
      set({ forcedDark: on });
      get().apply();
    },
    apply: () => {
      const { forcedDark, themeChoice } = get();
      const theme = forcedDark ? 'dark' : shownTheme(themeChoice, lightQuery()?.matches ?? false);
      document.documentElement.setAttribute('data-theme', theme);
    },
    start: () => {
      set({ themeChoice: readChoice() });
      get().apply();
      keep(get().themeChoice);
      stopFollowing?.();
      const q = lightQuery();
      if (!q) return;
      const onChange = () => {
        if (get().themeChoice === 0) get().apply();
      };
      q.addEventListener('change', onChange);
      stopFollowing = () => q.removeEventListener('change', onChange);
    },
  }));
}

export const ThemeStore = createThemeStore();

export const forceDarkTheme = (on: boolean): void => ThemeStore.getState().forceDark(on);
export const startTheme = (): void => ThemeStore.getState().start();

export function useThemeChoice(): ThemeChoice {
  return ThemeStore((s) => s.themeChoice);
}
