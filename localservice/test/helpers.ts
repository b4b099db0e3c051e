// Shared test helpers: a service on a temporary data file, calls, sign-in and test switches.
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import type { Settings } from '../src/config.ts';
import { startService, type BuildOptions, type RunningService } from '../src/server.ts';
import { signInAs, testRoute } from '../test-support/session.ts';

export { pkcePair } from '../test-support/session.ts';

export const APP_ORIGIN = 'zeyo-app://localhost';
export const DEV_ORIGIN = 'http://127.0.0.1:5173';

export interface TestService extends RunningService {
  secret: string;
  stop(): Promise<void>;
}

/** A real instance on a free loopback port, with a fresh data file and a tiny built interface. */
export async function startTestService(
  options: BuildOptions & { secret?: string | null } = {},
): Promise<TestService> {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'zeyo-ls-test-'));
  const dist = path.join(dir, 'dist');
  mkdirSync(path.join(dist, 'assets'), { recursive: true });
  writeFileSync(path.join(dist, 'index.html'), '<!doctype html><title>Кинолад</title><div id="root"></div>');
  writeFileSync(path.join(dist, 'assets', 'app-1a2b3c.js'), 'console.log(1);');
  writeFileSync(path.join(dist, 'favicon.svg'), '<svg xmlns="http://www.w3.org/2000/svg"/>');
  writeFileSync(path.join(dir, 'secret.txt'), 'outside the web root');
  const secret = options.secret === undefined ? randomBytes(12).toString('hex') : options.secret;
  const settings: Settings = {
    host: '127.0.0.1',
    port: 0,
    dbPath: path.join(dir, 'zeyo.sqlite'),
    webDist: dist,
    testSecret: secret,
    corsOrigins: [APP_ORIGIN, DEV_ORIGIN],
  };
  const svc = await startService(settings, options);
  return {
    ...svc,
    secret: secret ?? '',
    async stop() {
      await svc.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export interface Answer {
  status: number;
  headers: http.IncomingHttpHeaders;
  text: string;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  json: any;
}

/** A raw HTTP call (node:http lets us set Origin and send broken bodies as they are). */
export function call(
  method: string,
  url: string,
  opts: { headers?: Record<string, string>; body?: unknown; raw?: string | Buffer; token?: string } = {},
): Promise<Answer> {
  const headers: Record<string, string> = { ...opts.headers };
  let payload: Buffer | undefined;
  if (opts.raw !== undefined) payload = Buffer.from(opts.raw);
  else if (opts.body !== undefined) {
    payload = Buffer.from(JSON.stringify(opts.body));
    headers['content-type'] ??= 'application/json';
  }
  if (opts.token) headers.authorization = `Bearer ${opts.token}`;
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let json: unknown = undefined;
        try {
          json = JSON.parse(text);
        } catch {
          /* not JSON */
        }
        resolve({ status: res.statusCode ?? 0, headers: res.headers, text, json });
      });
    });
    req.on('error', reject);
    if (payload) req.end(payload);
    else req.end();
  });
}

export const api = (svc: { origin: string }, p: string) => `${svc.origin}/zeyo-api/${p}`;

export const form = (fields: Record<string, string>) => ({
  headers: { 'content-type': 'application/x-www-form-urlencoded' },
  raw: new URLSearchParams(fields).toString(),
});

/** The identity page's flow id from the `url` that `start` answered. */
export const flowOf = (url: string): string => new URL(url).searchParams.get('flow')!;

/** Ticket from the desktop finish page (the zeyo://auth link it shows and follows). */
export function ticketFromPage(html: string): string {
  const m = /href="zeyo:\/\/auth\?ticket=([^"]+)"/.exec(html);
  if (!m) throw new Error(`no ticket link in page:\n${html}`);
  return decodeURIComponent(m[1]);
}

/** Runs the whole desktop sign-in as a given account and answers the redeemed session. */
export const signIn = (svc: { origin: string }, userId = 'demo-anya') => signInAs(svc.origin, userId);

export const control = (
  svc: { origin: string; secret: string },
  p: string,
  body?: unknown,
  method: 'POST' | 'PUT' | 'DELETE' = 'POST',
) => testRoute(svc, method, p, body);

export const hasCyrillic = (s: unknown): boolean => typeof s === 'string' && /[а-яё]/i.test(s);
