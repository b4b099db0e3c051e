// Sections of the frame and the pages that stack on top of them. The order of SECTIONS also gives the
// keyboard shortcuts 1–6.

export type SectionId = 'home' | 'rooms' | 'friends' | 'profile' | 'settings' | 'groups';

export interface SectionInfo {
  id: SectionId;
  title: string;
  icon: SectionId;
}

export const SECTIONS: readonly SectionInfo[] = [
  { id: 'home', title: 'Главная', icon: 'home' },
  { id: 'rooms', title: 'Комнаты', icon: 'rooms' },
  { id: 'friends', title: 'Друзья', icon: 'friends' },
  { id: 'profile', title: 'Профиль', icon: 'profile' },
  { id: 'settings', title: 'Настройки', icon: 'settings' },
  { id: 'groups', title: 'Группы', icon: 'groups' },
];

export type Page =
  | { kind: 'createRoom'; name?: string }
  | { kind: 'addFriends' }
  | { kind: 'messages' }
  | { kind: 'notifications' }
  | { kind: 'group'; id: string; name: string }
  | { kind: 'createGroup' }
  | { kind: 'post'; id: string }
  | { kind: 'createPost'; groupName?: string; groupId?: string; [field: string]: unknown }
  | { kind: 'profile'; id: string; name?: string | null }
  | { kind: 'search' }
  | { kind: 'film'; id: string | number; title: string }
  | { kind: 'person'; id: string | number; name: string }
  | { kind: 'discover' }
  | { kind: 'discoverHub' }
  | { kind: 'discoverPair'; id: string }
  | { kind: 'watchlist' }
  | { kind: 'tierLists'; userId: string; name?: string | null }
  | { kind: 'tierBoard'; userId: string; key: string };

export type PageKind = Page['kind'];

export function sectionTitle(id: string): string {
  return SECTIONS.find((s) => s.id === id)?.title ?? 'Кинолад';
}

export function isSectionId(id: string): id is SectionId {
  return SECTIONS.some((s) => s.id === id);
}

export function pageTitle(page: Page): string {
  switch (page.kind) {
    case 'createRoom':
      return 'Создать комнату';
    case 'addFriends':
      return 'Добавить друзей';
    case 'messages':
      return 'Сообщения';
    case 'notifications':
      return 'Уведомления';
    case 'group':
      return page.name;
    case 'createGroup':
      return 'Новая группа';
    case 'post':
      return 'Пост';
    case 'createPost':
      return page.groupName ? `Пост в «${page.groupName}»` : 'Новый пост';
    case 'profile':
      return page.name || 'Профиль';
    case 'search':
      return 'Поиск';
    case 'film':
      return page.title;
    case 'person':
      return page.name;
    case 'discover':
      return 'Что посмотрим?';
    case 'discoverHub':
    case 'discoverPair':
      return 'Свайпаем вместе';
    case 'watchlist':
      return 'Хочу посмотреть';
    case 'tierLists':
      return 'Тир-листы';
    case 'tierBoard':
      return 'Тир-лист';
  }
}
