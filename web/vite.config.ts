import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { resolve } from 'node:path';
import service from '../config/service.json' with { type: 'json' };
import release from '../config/version.json' with { type: 'json' };

// The browser build talks to the service named here unless VITE_SERVICE_ORIGIN says otherwise;
// the desktop shell hands its own origin to the page through the bridge script.
const defaultOrigin = `http://${service.host}:${service.port}`;

export default defineConfig({
  plugins: [react()],
  define: {
    __DEFAULT_SERVICE_ORIGIN__: JSON.stringify(process.env.VITE_SERVICE_ORIGIN ?? defaultOrigin),
    __PUBLIC_HOSTS__: JSON.stringify(service.publicHosts),
    __APP_VERSION__: JSON.stringify(release.version),
  },
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        main: resolve(import.meta.dirname, 'index.html'),
        picker: resolve(import.meta.dirname, 'picker.html'),
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    setupFiles: ['./test-setup.ts'],
  },
});
