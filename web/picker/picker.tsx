import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@fontsource-variable/manrope';
import '../kit/styles.css';
import { choosePlatform } from '../core/platform';
import { startPrefs } from '../core/prefs/prefs-store';
import { startTheme } from '../core/prefs/theme-store';
import { ErrorBoundary } from '../kit/error-boundary';
import { PickerBar } from './picker-bar';
import { siteFromQuery } from './picker-rules';

// The same look as the main page: its theme and appearance preferences.
choosePlatform();
startTheme();
startPrefs();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <div className="picker-root">
      <ErrorBoundary>
        <PickerBar site={siteFromQuery(window.location.search)} />
      </ErrorBoundary>
    </div>
  </StrictMode>,
);
