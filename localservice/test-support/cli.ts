import { startLocalService } from './start.ts';

// `npm run start:test`: a throw-away instance; prints one JSON line with its origin and secret.

const port = process.env.ZEYO_PORT ? Number(process.env.ZEYO_PORT) : undefined;
const service = await startLocalService({ port, webDist: process.env.ZEYO_WEB_DIST });
console.log(JSON.stringify({ origin: service.origin, secret: service.secret, db: service.dbPath }));
const stop = () => service.stop().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
