// Mutation testing of the chat's pure logic, run by hand: `npx stryker run`.
// The sandbox is a copy of web/ in the temp dir; vite.config.ts reads ../config, so that folder is
// linked beside the sandbox before the run.
import { existsSync, mkdirSync, symlinkSync } from 'node:fs';
import { resolve } from 'node:path';

const tempDirName = '/tmp/stryker-web';
mkdirSync(tempDirName, { recursive: true });
const config = resolve(tempDirName, 'config');
if (!existsSync(config)) symlinkSync(resolve(import.meta.dirname, '../config'), config);

/** @type {import('@stryker-mutator/api/core').PartialStrykerOptions} */
export default {
  testRunner: 'vitest',
  vitest: { configFile: 'vite.config.ts', dir: 'rooms/chat' },
  mutate: ['rooms/chat/codec.ts', 'rooms/chat/chat-view.ts', 'rooms/reactions/emoji.ts'],
  ignorePatterns: ['dist', 'e2e', 'test-results', 'playwright-report'],
  coverageAnalysis: 'perTest',
  reporters: ['clear-text', 'progress-append-only'],
  concurrency: 1,
  tempDirName,
  cleanTempDir: false,
  timeoutMS: 20000,
};
