import type { ReactNode } from 'react';
import roomsPicture from './pictures/rooms.svg';
import friendsPicture from './pictures/friends.svg';
import messagesPicture from './pictures/messages.svg';
import searchPicture from './pictures/search.svg';
import feedPicture from './pictures/feed.svg';
import profilePicture from './pictures/profile.svg';
import privacyPicture from './pictures/privacy.svg';
import notificationsPicture from './pictures/notifications.svg';
import voicePicture from './pictures/voice.svg';
import settingsPicture from './pictures/settings.svg';
import offlinePicture from './pictures/offline.svg';

export const emptyPictures = {
  rooms: roomsPicture,
  friends: friendsPicture,
  messages: messagesPicture,
  search: searchPicture,
  feed: feedPicture,
  profile: profilePicture,
  privacy: privacyPicture,
  notifications: notificationsPicture,
  voice: voicePicture,
  settings: settingsPicture,
  offline: offlinePicture,
} as const;

export type EmptyPicture = keyof typeof emptyPictures;

export interface EmptyStateProps {
  picture: EmptyPicture;
  title: string;
  text?: ReactNode;
  action?: ReactNode;
}

export function EmptyState({ picture, title, text, action }: EmptyStateProps) {
  return (
    <div className="zeyo-empty">
      <img className="zeyo-empty__picture" src={emptyPictures[picture]} width={220} height={220} alt="" />
      <h3 className="zeyo-empty__title">{title}</h3>
      {text && <p className="zeyo-empty__text">{text}</p>}
      {action && <div className="zeyo-empty__action">{action}</div>}
    </div>
  );
}
