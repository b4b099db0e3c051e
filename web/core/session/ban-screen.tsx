import type { ReactNode } from 'react';
import { Button } from '../../kit/button';
import { formatDateLong, formatTime } from '../../kit/format';
import { Icon } from '../../kit/icons';
import { openLegal, writeToSupport } from './legal';
import { SessionStore } from './session-store';
import { SessionStage } from './stage';

export function banText(until: string | null): string {
  if (until === null) return 'Блокировка бессрочная.';
  const d = new Date(until);
  if (Number.isNaN(d.getTime())) return 'Блокировка бессрочная.';
  return `Блокировка действует до ${formatDateLong(d)}, ${formatTime(d)}.`;
}

export function BanScreen({ hero }: { hero?: ReactNode }) {
  const until = SessionStore((s) => s.ban?.until ?? null);
  return (
    <SessionStage
      title="Аккаунт заблокирован"
      subtitle={`Модераторы заблокировали аккаунт за нарушение правил сообщества. ${banText(until)}`}
      hero={hero}
      badge={
        <span className="auth-ban__badge" aria-hidden="true">
          <Icon name="shieldAlert" size={28} />
        </span>
      }
    >
      <p className="auth-card__note">Если считаете, что это ошибка, напишите нам — разберёмся.</p>
      <div className="auth-card__actions">
        <Button variant="ghost" wide icon="shield" onClick={() => openLegal('terms')}>
          Правила сообщества
        </Button>
        <Button variant="ghost" wide icon="mail" onClick={writeToSupport}>
          Написать нам
        </Button>
        <Button wide onClick={() => void SessionStore.getState().logout()}>
          <Icon name="leave" size={18} />
          Выйти из аккаунта
        </Button>
      </div>
    </SessionStage>
  );
}
