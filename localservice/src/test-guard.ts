import { timingSafeEqual } from 'node:crypto';
import type { FastifyRequest } from 'fastify';
import { HttpError } from './http-errors.ts';

// Test switches answer only to callers on this machine that present the run's secret.

const LOOPBACK = new Set(['127.0.0.1', '::1', '::ffff:127.0.0.1']);

export function testGuard(secret: string) {
  const expected = Buffer.from(secret);
  return async (req: FastifyRequest) => {
    if (!LOOPBACK.has(req.socket.remoteAddress ?? '')) throw new HttpError(403, 'Только с этого компьютера.');
    const given = Buffer.from(String(req.headers['x-zeyo-test-secret'] ?? ''));
    if (given.length !== expected.length || !timingSafeEqual(given, expected)) {
      throw new HttpError(403, 'Неверный тестовый ключ.');
    }
  };
}
