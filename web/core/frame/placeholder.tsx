import { EmptyState, type EmptyPicture } from '../../kit/empty-state';
import type { PageKind, SectionId } from '../navigation/pages';
import { roomPort } from './room-port';

// What each not-yet-built screen will hold, said honestly.
const SECTION_SOON: Record<SectionId, [string, EmptyPicture]> = {
  home: ['лента', 'feed'],
  rooms: ['список комнат', 'rooms'],
  friends: ['список друзей', 'friends'],
  profile: ['ваш профиль', 'profile'],
  settings: ['настройки', 'settings'],
  groups: ['список групп', 'friends'],
};

const PAGE_SOON: Record<PageKind, [string, EmptyPicture]> = {
  createRoom: ['создание комнаты', 'rooms'],
  addFriends: ['поиск друзей', 'friends'],
  messages: ['переписка', 'messages'],
  notifications: ['лента уведомлений', 'feed'],
  group: ['страница группы', 'friends'],
  createGroup: ['создание группы', 'friends'],
  post: ['пост с обсуждением', 'feed'],
  createPost: ['редактор поста', 'feed'],
  profile: ['профиль', 'profile'],
  search: ['поиск', 'search'],
  film: ['страница фильма', 'search'],
  person: ['страница человека', 'search'],
  discover: ['подбор фильма', 'search'],
  discoverHub: ['совместный подбор', 'search'],
  discoverPair: ['совместный подбор', 'search'],
  watchlist: ['список «Хочу посмотреть»', 'search'],
  tierLists: ['тир-листы', 'feed'],
  tierBoard: ['тир-лист', 'feed'],
};

export function SoonPlaceholder({
  what,
  picture,
  error,
}: {
  what: string;
  picture: EmptyPicture;
  error?: string | null;
}) {
  return (
    <div className="frame-soon">
      {error && (
        <p className="zeyo-error frame-soon__error" role="alert">
          {error}
        </p>
      )}
      <EmptyState picture={picture} title={`Скоро здесь будет ${what}`} />
    </div>
  );
}

export const SectionSoon = ({ id }: { id: SectionId }) => {
  const [what, picture] = SECTION_SOON[id];
  // The room error line (a meeting link being retried, a failed join) belongs on the rooms page.
  const error = roomPort().use((s) => (id === 'rooms' ? s.error : null));
  return <SoonPlaceholder what={what} picture={picture} error={error} />;
};

export const PageSoon = ({ kind }: { kind: PageKind }) => {
  const [what, picture] = PAGE_SOON[kind];
  return <SoonPlaceholder what={what} picture={picture} />;
};
