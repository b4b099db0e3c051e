import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@fontsource-variable/manrope';

function PickerBar() {
  return (
    <div style={{ color: '#f3f0ff', fontFamily: "'Manrope Variable', system-ui", padding: 12 }}>
      Выбор видео
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <PickerBar />
  </StrictMode>,
);
