import { useEffect, useState } from 'react';
import { pluralRu } from '../../kit/format';
import { createGeneration } from '../../kit/generation';
import { apiRequest } from '../api';
import { HeroArt } from '../neon/hero-art';
import { WelcomeHero } from '../neon/welcome-hero';
import { isMeetId } from './invite-code';
import { PENDING_MEET_KEY, sessionGet, usePendingInvite } from './pending-invite-store';
import './invite-hero.css';

export interface InvitePreview {
  is_locked: boolean;
  thumbnail_url: string | null;
  media_title: string | null;
  room_name: string | null;
  host_name: string | null;
  participants_count: number | null;
}

const str = (v: unknown) => (typeof v === 'string' && v.trim() ? v.trim() : null);

export function parsePreview(raw: unknown): InvitePreview | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const r = raw as Record<string, unknown>;
  return {
    is_locked: r.is_locked === true,
    thumbnail_url: str(r.thumbnail_url),
    media_title: str(r.media_title),
    room_name: str(r.room_name),
    host_name: str(r.host_name),
    participants_count: typeof r.participants_count === 'number' ? r.participants_count : null,
  };
}

/** "человека" after 2–4 (but not 12–14), "человек" otherwise. */
export const peopleWord = (n: number): string => pluralRu(n, 'человек', 'человека', 'человек');

export interface Invitation {
  code: string | null;
  meetId: string | null;
}

export function useInvitation(): Invitation | null {
  const code = usePendingInvite((s) => s.code);
  const meet = sessionGet(PENDING_MEET_KEY);
  if (code) return { code, meetId: null };
  if (isMeetId(meet)) return { code: null, meetId: meet };
  return null;
}

const previewGen = createGeneration();

function usePreview(code: string | null): InvitePreview | null {
  const [preview, setPreview] = useState<{ code: string; value: InvitePreview } | null>(null);
  useEffect(() => {
    if (!code) return;
    void previewGen
      .run(() => apiRequest('GET', `rooms/${encodeURIComponent(code)}/invite-preview`))
      .then((r) => {
        if (r.stale) return;
        const value = parsePreview(r.value);
        if (value) setPreview({ code, value });
      })
      .catch(() => {});
  }, [code]);
  return preview && preview.code === code && !preview.value.is_locked ? preview.value : null;
}

/** Android intent that opens the invitation in the installed application, or the download page. */
export function androidIntentUrl(inv: Invitation, origin: string): string {
  const query = inv.code
    ? `code=${encodeURIComponent(inv.code)}`
    : `meet=${encodeURIComponent(inv.meetId ?? '')}`;
  const fallback = encodeURIComponent(`${origin}/download`);
  return `intent://join?${query}#Intent;scheme=zeyo;package=ru.tarnwell.duomir;S.browser_fallback_url=${fallback};end`;
}

const isAndroid = () => typeof navigator !== 'undefined' && /Android/i.test(navigator.userAgent);

/** "Открыть в приложении «Кинолад»", offered to an invited visitor on Android. */
export function AndroidAppLink() {
  const inv = useInvitation();
  if (!inv || !isAndroid()) return null;
  return (
    <a className="invite-android" href={androidIntentUrl(inv, window.location.origin)}>
      Открыть в приложении «Кинолад»
    </a>
  );
}

export function InviteHero({ invitation }: { invitation: Invitation }) {
  const preview = usePreview(invitation.code);
  const [failedPicture, setFailedPicture] = useState<string | null>(null);
  const picture =
    preview?.thumbnail_url && preview.thumbnail_url !== failedPicture ? preview.thumbnail_url : null;
  const headline =
    preview?.media_title ?? preview?.room_name ?? (invitation.meetId ? 'Вас уже ждут' : 'Вас ждут в комнате');
  const host = preview?.host_name;
  const count = preview?.participants_count ?? 0;
  return (
    <section className="invite-hero" data-neon-room="">
      <div className={picture ? 'invite-hero__picture' : 'invite-hero__picture invite-hero__picture--art'}>
        {picture ? (
          <img src={picture} alt="" onError={() => setFailedPicture(picture)} />
        ) : (
          <HeroArt className="invite-hero__art" />
        )}
      </div>
      <div className="invite-hero__body">
        <p className="invite-hero__kicker">ВАС ЗОВУТ СМОТРЕТЬ ВМЕСТЕ</p>
        <h2 className="invite-hero__title">{headline}</h2>
        {host && (
          <p className="invite-hero__host">
            <span className="invite-hero__avatar" aria-hidden="true">
              {Array.from(host)[0].toLocaleUpperCase('ru-RU')}
            </span>
            <span className="invite-hero__host-name">{host}</span> зовёт вас
          </p>
        )}
        {count > 1 && (
          <p className="invite-hero__count">
            Уже в комнате: {count} {peopleWord(count)}
          </p>
        )}
      </div>
    </section>
  );
}

/** The hero of the sign-in screen: the invitation while one waits, else the welcome. */
export function SignInHero() {
  const invitation = useInvitation();
  return invitation ? <InviteHero invitation={invitation} /> : <WelcomeHero />;
}
