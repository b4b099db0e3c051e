import { spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// Starts the stand-in as its own process on a free port with a fresh data file and a
// per-run test secret. Uses only Node's own modules so other suites can import it as is.

export interface LocalService {
  /** e.g. http://127.0.0.1:41234 */
  origin: string;
  /** Value for the `x-zeyo-test-secret` header of the test control routes. */
  secret: string;
  dbPath: string;
  stop(): Promise<void>;
}

export interface StartOptions {
  /** Built interface to serve at / (default: web/dist of this repository). */
  webDist?: string;
  /** A fixed port instead of a free one. */
  port?: number;
  env?: Record<string, string>;
  /** Passes the service's output through (default: only on failure). */
  verbose?: boolean;
}

const serviceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

export async function startLocalService(options: StartOptions = {}): Promise<LocalService> {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'zeyo-localservice-'));
  const secret = randomBytes(18).toString('base64url');
  const dbPath = path.join(dir, 'zeyo.sqlite');
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    ...options.env,
    ZEYO_DB: dbPath,
    ZEYO_PORT: String(options.port ?? 0),
    ZEYO_TEST_SECRET: secret,
    // The service stops when our end of its stdin closes, even if this process is killed.
    ZEYO_STOP_WITH_STDIN: '1',
  };
  if (options.webDist) env.ZEYO_WEB_DIST = path.resolve(options.webDist);
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
    cwd: serviceDir,
    env,
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let output = '';
  const origin = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => fail(new Error('the local service did not start within 30 s')), 30_000);
    const fail = (err: Error) => {
      clearTimeout(timer);
      child.kill('SIGKILL');
      rmSync(dir, { recursive: true, force: true });
      reject(new Error(`${err.message}\n${output}`));
    };
    const onData = (chunk: Buffer) => {
      output += chunk.toString();
      if (options.verbose) process.stderr.write(chunk);
      const m = /^listening (http:\/\/\S+)$/m.exec(output);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    child.stdout!.on('data', onData);
    child.stderr!.on('data', onData);
    child.once('exit', (code) => fail(new Error(`the local service exited with code ${code}`)));
  });
  child.removeAllListeners('exit');
  return { origin, secret, dbPath, stop: () => stop(child, dir) };
}

async function stop(child: ChildProcess, dir: string): Promise<void> {
  if (child.exitCode === null && child.signalCode === null) {
    const exited = new Promise((r) => child.once('exit', r));
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
    await exited;
    clearTimeout(timer);
  }
  rmSync(dir, { recursive: true, force: true });
}
