import type { ReactNode } from 'react';
import { UnsavedNotice } from './unsaved-notice';
import './session.css';

export interface SessionStageProps {
  title: string;
  subtitle: ReactNode;
  /** A picture above the title (the ban screen's shield). */
  badge?: ReactNode;
  /** The welcome hero (or the invitation hero), supplied by the frame. */
  hero?: ReactNode;
  error?: string | null;
  /** Lines under the card, before the footer. */
  below?: ReactNode;
  children: ReactNode;
}

/** The shared stage of the sign-in, completion, consent and ban screens. */
export function SessionStage({ title, subtitle, badge, hero, error, below, children }: SessionStageProps) {
  return (
    <div className={hero ? 'auth-stage auth-stage--hero' : 'auth-stage'}>
      <div className="auth-stage__side">
        <header className="auth-brand">
          <div className="auth-brand__name">КИНОЛАД</div>
          <div className="auth-brand__tag">МЕСТО ДЛЯ СВОИХ</div>
        </header>
        {hero && <div className="auth-stage__hero">{hero}</div>}
      </div>
      <main className="auth-stage__main">
        <UnsavedNotice />
        <section className="auth-card" aria-labelledby="auth-card-title">
          {badge}
          <h1 className="auth-card__title" id="auth-card-title">
            {title}
          </h1>
          {subtitle != null && <p className="auth-card__subtitle">{subtitle}</p>}
          {children}
        </section>
        {/* The line keeps its place while empty, so the card does not move when an error comes or goes. */}
        {error ? (
          <p className="zeyo-error auth-stage__error" role="alert">
            {error}
          </p>
        ) : (
          <div className="auth-stage__error" aria-hidden="true" />
        )}
        {below}
        <footer className="auth-stage__footer">Кинолад · ближе, даже если вы далеко</footer>
      </main>
    </div>
  );
}
