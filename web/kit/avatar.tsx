import { useState } from 'react';

/** The first character of the trimmed name in capitals, "?" without a name. */
export function avatarLetter(name: string | null | undefined): string {
  const first = Array.from((name ?? '').trim())[0];
  return first ? first.toLocaleUpperCase('ru-RU') : '?';
}

export interface AvatarProps {
  name?: string | null;
  url?: string | null;
  size?: number;
  /** Group pictures: a rounded square instead of a circle. */
  square?: boolean;
  className?: string;
}

export function Avatar({ name, url, size = 40, square, className }: AvatarProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const showImage = !!url && failed !== url;
  const cls = ['zeyo-avatar'];
  if (square) cls.push('zeyo-avatar--square');
  if (className) cls.push(className);
  return (
    <span
      className={cls.join(' ')}
      style={{ width: size, height: size, fontSize: Math.round(size * 0.4) }}
      aria-hidden="true"
    >
      {showImage ? (
        <img className="zeyo-avatar__img" src={url} alt="" onError={() => setFailed(url)} />
      ) : (
        avatarLetter(name)
      )}
    </span>
  );
}
