import { useState } from 'react';
import { tmdbImageUrl, type TmdbSize } from '../../core/api';
import { Icon } from '../../kit';

/** A catalogue poster through the image proxy; the film icon when there is none or it fails to load. */
export function Poster({
  path,
  size = 'w185',
  className,
}: {
  path: string | null;
  size?: TmdbSize;
  className: string;
}) {
  const src = tmdbImageUrl(size, path);
  const [failed, setFailed] = useState<string | null>(null);
  if (!src || failed === src) {
    return (
      <span className={`${className} ${className}--empty`} aria-hidden="true">
        <Icon name="film" size={20} />
      </span>
    );
  }
  return <img className={className} src={src} alt="" onError={() => setFailed(src)} />;
}
