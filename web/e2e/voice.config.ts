import { defineConfig } from '@playwright/test';
import base from './playwright.config.ts';

// The voice suite: the browser tests with real WebRTC, run by scripts/test-voice.sh inside a
// network namespace of its own. Each test launches the browsers it needs (a fake microphone each).
export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: ['voice.spec.ts', 'voice-bar.spec.ts'],
  timeout: 90_000,
  outputDir: `../test-results/voice-run-${process.env.ZEYO_E2E_RUN}`,
});
