import { StrictMode, useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import '@fontsource-variable/manrope';
import { Root } from './root';
import { FEATURES } from './features';
import { startApp } from '../core/frame/start';
import { SplashGate } from '../core/frame/start-splash';
import { endBootSplash } from '../core/frame/boot-splash';
import { choosePlatform } from '../core/platform';
import { ErrorBoundary } from '../kit/error-boundary';
import { reloadOnStaleCode } from '../kit/stale-code';

// The platform first: features plug in only what it offers.
choosePlatform();
reloadOnStaleCode({ target: window, reload: () => window.location.reload() });
for (const register of FEATURES) register();
startApp();

// Outside the error boundary, so the first frame ends the early brand whatever the page then shows.
function BootSplashEnd() {
  useEffect(() => endBootSplash(), []);
  return null;
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <BootSplashEnd />
    <ErrorBoundary>
      <SplashGate>
        <Root />
      </SplashGate>
    </ErrorBoundary>
  </StrictMode>,
);
