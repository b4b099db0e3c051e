import { useState, type MouseEvent, type ReactNode } from 'react';
import { Button } from '../../kit/button';
import { Checkbox } from '../../kit/checkbox';
import { Icon } from '../../kit/icons';
import { Spinner } from '../../kit/spinner';
import { useShallow } from '../../kit/store';
import { serviceOrigin } from '../config';
import { AndroidAppLink } from '../invites/invite-hero';
import { PENDING_MEET_KEY, PendingInviteStore, sessionGet } from '../invites/pending-invite-store';
import { platform } from '../platform';
import { legalUrl, openLegal, type LegalPage } from './legal';
import { HandoffPanel } from './handoff';
import { OAuthStore, leaveHandoff, providers, startSignIn } from './oauth';
import { SessionStage } from './stage';

/** A link inside a check box label: opens the page outside and leaves the box as it is. */
export function LegalLink({ page, children }: { page: LegalPage; children: ReactNode }) {
  const open = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    openLegal(page);
  };
  return (
    <a href={legalUrl(page)} onClick={open}>
      {children}
    </a>
  );
}

export function DisseminationConsentText() {
  return (
    <>
      Я разрешаю показывать мой профиль и публикации другим пользователям «Кинолад» (
      <LegalLink page="dissemination">согласие на распространение</LegalLink>)
    </>
  );
}

export function SignInScreen({ hero }: { hero?: ReactNode }) {
  const { pending, error, handoff } = OAuthStore(
    useShallow((s) => ({ pending: s.pending, error: s.error, handoff: s.handoff })),
  );
  const inviteCode = PendingInviteStore((s) => s.code);
  const invited = !!inviteCode || !!sessionGet(PENDING_MEET_KEY);
  const [personalData, setPersonalData] = useState(false);
  const [dissemination, setDissemination] = useState(false);
  const ready = personalData && dissemination && pending === null;

  if (handoff) {
    return (
      <SessionStage title="Продолжите вход в браузере" subtitle={null} hero={hero} error={error}>
        <HandoffPanel handoff={handoff} onBack={leaveHandoff} />
      </SessionStage>
    );
  }

  return (
    <SessionStage
      title={invited ? 'Присоединиться' : 'Вход'}
      subtitle={
        invited
          ? 'Войдите через Яндекс ID или VK ID — и сразу окажетесь в комнате.'
          : 'Друзья и истории, которые хочется смотреть вместе.'
      }
      hero={hero}
      error={error}
      below={
        <>
          <p className="auth-stage__below">
            Был аккаунт по почте? Войди через Яндекс ID с той же почтой — он найдётся сам.
          </p>
          {platform().build === 'web' && (
            <a
              className="auth-stage__download"
              href={`${serviceOrigin()}/download`}
              target="_blank"
              rel="noopener noreferrer"
            >
              <Icon name="download" size={16} />
              Скачать приложение для Android, Windows и Mac
            </a>
          )}
          <AndroidAppLink />
        </>
      }
    >
      <div className="auth-card__checks">
        <Checkbox checked={personalData} onChange={setPersonalData}>
          Я даю <LegalLink page="consent">согласие на обработку персональных данных</LegalLink> и подтверждаю,
          что мне есть 16 лет
        </Checkbox>
        <Checkbox checked={dissemination} onChange={setDissemination}>
          <DisseminationConsentText />
        </Checkbox>
      </div>
      <div className="auth-card__providers">
        {providers.map((p) => (
          <Button
            key={p.id}
            variant="ghost"
            wide
            className="auth-provider"
            disabled={!ready}
            onClick={() => {
              OAuthStore.setState({ error: null });
              void startSignIn(p.id);
            }}
          >
            {pending === p.id ? (
              <Spinner size={22} />
            ) : (
              <span className={`auth-provider__logo auth-provider__logo--${p.id}`} aria-hidden="true">
                {p.logo}
              </span>
            )}
            <span className="auth-provider__label">{p.label}</span>
          </Button>
        ))}
      </div>
      <p className="auth-card__note">
        Новый аккаунт создаётся сам при первом входе. Номер телефона мы не получаем.
      </p>
      <p className="auth-card__note">
        Входя, Вы принимаете <LegalLink page="terms">Правила сообщества</LegalLink>. Как мы обращаемся с
        данными — в <LegalLink page="privacy">Политике</LegalLink>.
      </p>
    </SessionStage>
  );
}
