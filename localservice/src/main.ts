import { issueAccessToken } from './auth/store.ts';
import { settingsFromEnv } from './config.ts';
import { startDemoGuests } from './demo/index.ts';
import { DEMO_ROOM } from './seed.ts';
import { startService } from './server.ts';
import { getUser } from './users/index.ts';

// `npm start`: the stand-in service on loopback, configured by config/service.json and ZEYO_* variables.

const settings = settingsFromEnv();
const service = await startService(settings);
console.log(`Кинолад local service: ${service.origin}/ (data: ${settings.dbPath})`);
if (settings.testSecret) console.log('test control routes: on');
// A fixed line that tools parse to find the port when it was chosen by the system.
console.log(`listening ${service.origin}`);

// `make run` asks for a friend who really sits in the demo room, so «Сейчас смотрят» has someone.
const { db } = service.ctx;
const guests =
  process.env.ZEYO_DEMO_GUESTS === '1'
    ? startDemoGuests(
        {
          origin: service.origin,
          issueToken: (id) => (getUser(db, id) ? issueAccessToken(db, id, service.ctx.now()) : null),
        },
        [{ userId: 'demo-mark', roomCode: DEMO_ROOM.code }],
      )
    : null;
if (guests) console.log('demo guests: on');

let closing = false;
const stop = async () => {
  if (closing) return;
  closing = true;
  await guests?.stop();
  await service.close();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
if (process.env.ZEYO_STOP_WITH_STDIN === '1') {
  process.stdin.on('end', stop);
  process.stdin.resume();
}
