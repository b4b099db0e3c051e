import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@fontsource-variable/manrope';
import { Root } from './root';
import { startApp } from '../core/frame/start';
import { startRooms } from '../rooms/start';
import { SplashGate } from '../core/frame/start-splash';
import { registerUpdates } from '../core/updates/register';

registerUpdates();
startRooms();
startApp();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <SplashGate>
      <Root />
    </SplashGate>
  </StrictMode>,
);
