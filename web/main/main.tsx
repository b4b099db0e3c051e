import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@fontsource-variable/manrope';
import { Root } from './root';
import { FEATURES } from './features';
import { startApp } from '../core/frame/start';
import { SplashGate } from '../core/frame/start-splash';
import { choosePlatform } from '../core/platform';
import { ErrorBoundary } from '../kit/error-boundary';
import { reloadOnStaleCode } from '../kit/stale-code';

// The platform first: features plug in only what it offers.
choosePlatform();
reloadOnStaleCode({ target: window, reload: () => window.location.reload() });
for (const register of FEATURES) register();
startApp();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary>
      <SplashGate>
        <Root />
      </SplashGate>
    </ErrorBoundary>
  </StrictMode>,
);
