import { useEffect } from 'react';
import '../kit/styles.css';
import { Spinner } from '../kit/spinner';
import { useShallow } from '../kit/store';
import {
  BanScreen,
  CompletionScreen,
  ConsentScreen,
  SessionStore,
  SignInScreen,
  finishBrowserReturn,
} from '../core/session';
import { Frame } from '../core/frame/frame';
import { SignInHero } from '../core/invites/invite-hero';
import { StageHero } from './stage-hero';

type Screen = 'loading' | 'signIn' | 'ban' | 'completion' | 'consent' | 'app';

/** Chooses the screen from the session: sign-in, ban, completion, consent, then the application. */
export function Root() {
  const screen = SessionStore(
    useShallow((s): Screen => {
      if (s.state === 'loading') return 'loading';
      if (s.state === 'unauthorized') return 'signIn';
      if (s.ban) return 'ban';
      if (s.state === 'incomplete') return 'completion';
      if (s.user?.dissemination_consent === false) return 'consent';
      return 'app';
    }),
  );

  useEffect(() => {
    void SessionStore.getState().restore();
    void finishBrowserReturn();
  }, []);

  switch (screen) {
    case 'loading':
      return (
        <div className="auth-loading">
          <Spinner size={28} />
        </div>
      );
    case 'signIn':
      return <SignInScreen hero={<SignInHero />} />;
    case 'ban':
      return <BanScreen hero={<StageHero />} />;
    case 'completion':
      return <CompletionScreen hero={<StageHero />} />;
    case 'consent':
      return <ConsentScreen hero={<StageHero />} />;
    case 'app':
      return <Frame />;
  }
}
