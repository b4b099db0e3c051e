// A playlist thumbnail: the item's picture when it is a web address that loads, else a play icon.
import { useState } from 'react';
import { Icon } from '../../kit';
import { httpUrl } from '../chat/chat-view';

export function Thumb({ url }: { url: string | null }) {
  const src = httpUrl(url);
  const [failed, setFailed] = useState<string | null>(null);
  return (
    <span className="playlist__thumb" aria-hidden="true">
      {src && failed !== src ? (
        <img src={src} alt="" onError={() => setFailed(src)} />
      ) : (
        <Icon name="play" size={18} />
      )}
    </span>
  );
}
