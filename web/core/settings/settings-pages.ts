import type { ComponentType } from 'react';
import type { IconName } from '../../kit/icons';
import { defineStore, type Store } from '../../kit/store';
import type { Platform } from '../platform';

export type SettingsKey =
  'account' | 'privacy' | 'notifications' | 'interface' | 'playback' | 'voice' | 'chat' | 'system' | 'about';

export interface SettingsPageInfo {
  key: SettingsKey;
  title: string;
  icon: IconName;
  group: string;
  /** Shown only where the platform offers what the page is about. */
  availableOn?: (p: Platform) => boolean;
  /** What the placeholder promises until the page's feature arrives. */
  soon?: string;
}

export const SETTINGS_PAGES: readonly SettingsPageInfo[] = [
  { key: 'account', title: 'Аккаунт', icon: 'profile', group: 'Аккаунт' },
  {
    key: 'privacy',
    title: 'Конфиденциальность',
    icon: 'lock',
    group: 'Аккаунт',
    soon: 'настройка приватности',
  },
  {
    key: 'notifications',
    title: 'Уведомления',
    icon: 'bell',
    group: 'Кинолад',
    soon: 'настройка уведомлений',
  },
  { key: 'interface', title: 'Интерфейс', icon: 'image', group: 'Кинолад' },
  { key: 'playback', title: 'Воспроизведение', icon: 'play', group: 'Кинолад', soon: 'вход в VK Видео' },
  { key: 'voice', title: 'Говорилка', icon: 'mic', group: 'Кинолад', soon: 'настройка голосового чата' },
  { key: 'chat', title: 'Чат', icon: 'chat', group: 'Кинолад' },
  {
    key: 'system',
    title: 'Запуск и трей',
    icon: 'expand',
    group: 'Приложение',
    availableOn: (p) => p.tray !== null,
    soon: 'запуск и трей',
  },
  { key: 'about', title: 'О приложении', icon: 'link', group: 'Приложение' },
];

export interface SettingsUiState {
  /** Remembered while the page runs, not saved. */
  selected: SettingsKey;
  /** Pages other features provide (privacy, notifications, playback, voice, system). */
  pages: Partial<Record<SettingsKey, ComponentType>>;
  /** The profile editor's opener on the account card. */
  openProfileEditor: (() => Promise<void>) | null;
  /** The updates row of "О приложении" inside the shell. */
  updatesRow: ComponentType | null;
}

export const createSettingsUiStore = (): Store<SettingsUiState> =>
  defineStore<SettingsUiState>(() => ({
    selected: 'account',
    pages: {},
    openProfileEditor: null,
    updatesRow: null,
  }));

export const SettingsUi = createSettingsUiStore();

export function registerSettingsPage(key: SettingsKey, view: ComponentType): void {
  SettingsUi.setState((s) => ({ pages: { ...s.pages, [key]: view } }));
}

export function registerUpdatesRow(view: ComponentType): void {
  SettingsUi.setState({ updatesRow: view });
}
