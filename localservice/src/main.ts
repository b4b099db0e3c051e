import { settingsFromEnv } from './config.ts';
import { startService } from './server.ts';

// `npm start`: the stand-in service on loopback, configured by config/service.json and ZEYO_* variables.

const settings = settingsFromEnv();
const service = await startService(settings);
console.log(`Кинолад local service: ${service.origin}/ (data: ${settings.dbPath})`);
if (settings.testSecret) console.log('test control routes: on');
// A fixed line that tools parse to find the port when it was chosen by the system.
console.log(`listening ${service.origin}`);

let closing = false;
const stop = async () => {
  if (closing) return;
  closing = true;
  await service.close();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
if (process.env.ZEYO_STOP_WITH_STDIN === '1') {
  process.stdin.on('end', stop);
  process.stdin.resume();
}
