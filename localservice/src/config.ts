// Settings of a run: config/service.json, the version file and the environment variables.
import { readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export interface ServiceConfig {
  host: string;
  port: number;
  appOrigin: string;
  devOrigin: string;
  publicHosts: string[];
}

export interface Settings {
  host: string;
  port: number;
  dbPath: string;
  webDist: string;
  /** Enables the test control routes when set. */
  testSecret: string | null;
  /** Origins of other sites that may call the API (the page of the desktop app and the dev server). */
  corsOrigins: string[];
}

export const serviceRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const repoRoot = path.resolve(serviceRoot, '..');

export function loadServiceConfig(file = path.join(repoRoot, 'config', 'service.json')): ServiceConfig {
  const raw = JSON.parse(readFileSync(file, 'utf8')) as Partial<ServiceConfig>;
  const str = (v: unknown, name: string): string => {
    if (typeof v !== 'string' || !v) throw new Error(`${file}: "${name}" must be a non-empty string`);
    return v;
  };
  const port = raw.port;
  if (typeof port !== 'number' || !Number.isInteger(port) || port < 1 || port > 65535) {
    throw new Error(`${file}: "port" must be a port number`);
  }
  return {
    host: str(raw.host, 'host'),
    port,
    appOrigin: str(raw.appOrigin, 'appOrigin'),
    devOrigin: str(raw.devOrigin, 'devOrigin'),
    publicHosts: Array.isArray(raw.publicHosts) ? raw.publicHosts.filter((h) => typeof h === 'string') : [],
  };
}

/** The one version number of the product, shared with the shell and the interface. */
export function loadVersion(file = path.join(repoRoot, 'config', 'version.json')): string {
  const raw = JSON.parse(readFileSync(file, 'utf8')) as { version?: unknown };
  if (typeof raw.version !== 'string' || !/^\d+\.\d+\.\d+(?:[-+][0-9A-Za-z.+-]+)?$/.test(raw.version)) {
    throw new Error(`${file}: "version" must be a semantic version such as "1.2.3"`);
  }
  return raw.version;
}

export function defaultDbPath(env: NodeJS.ProcessEnv = process.env): string {
  const dataHome = env.XDG_DATA_HOME || path.join(os.homedir(), '.local', 'share');
  return path.join(dataHome, 'zeyo-localservice', 'zeyo.sqlite');
}

export function settingsFromEnv(
  env: NodeJS.ProcessEnv = process.env,
  config = loadServiceConfig(),
): Settings {
  let port = config.port;
  if (env.ZEYO_PORT !== undefined && env.ZEYO_PORT !== '') {
    if (!/^\d{1,5}$/.test(env.ZEYO_PORT) || Number(env.ZEYO_PORT) > 65535) {
      throw new Error(`ZEYO_PORT must be a port number (0 picks a free one), got "${env.ZEYO_PORT}"`);
    }
    port = Number(env.ZEYO_PORT);
  }
  return {
    host: config.host,
    port,
    dbPath: env.ZEYO_DB || defaultDbPath(env),
    webDist: path.resolve(env.ZEYO_WEB_DIST || path.join(repoRoot, 'web', 'dist')),
    testSecret: env.ZEYO_TEST_SECRET ? env.ZEYO_TEST_SECRET : null,
    corsOrigins: [config.appOrigin, config.devOrigin],
  };
}
