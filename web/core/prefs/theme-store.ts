import { readLocal, writeLocal } from '../../kit/local-store';
import { defineStore } from '../../kit/store';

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

let forcedDark = false;

export function applyTheme(choice: ThemeChoice = ThemeStore.getState().themeChoice): void {
  const theme = forcedDark ? 'dark' : shownTheme(choice, lightQuery()?.matches ?? false);
  document.documentElement.setAttribute('data-theme', theme);
}

/** The room screen is always dark; the chosen theme comes back when the room is left. */
export function forceDarkTheme(on: boolean): void {
  if (forcedDark === on) return;
  forcedDark = on;
  applyTheme();
}

const readChoice = (): ThemeChoice => parseThemeChoice(readLocal(THEME_KEY));

export interface ThemeState {
  themeChoice: ThemeChoice;
  setThemeChoice(choice: ThemeChoice): void;
}

export const ThemeStore = defineStore<ThemeState>((set) => ({
  themeChoice: readChoice(),
  setThemeChoice: (choice) => {
    // A storage that refuses still leaves the choice in force for this page.
    writeLocal(THEME_KEY, String(choice));
    applyTheme(choice);
    set({ themeChoice: choice });
  },
}));

let stopFollowing: (() => void) | null = null;

/** Applies the stored theme and follows the system's scheme while the choice is "system". */
export function startTheme(): void {
  ThemeStore.setState({ themeChoice: readChoice() });
  applyTheme();
  stopFollowing?.();
  const q = lightQuery();
  if (!q) return;
  const onChange = () => {
    if (ThemeStore.getState().themeChoice === 0) applyTheme(0);
  };
  q.addEventListener('change', onChange);
  stopFollowing = () => q.removeEventListener('change', onChange);
}

export function useThemeChoice(): ThemeChoice {
  return ThemeStore((s) => s.themeChoice);
}
