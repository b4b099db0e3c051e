// The test start helper runs the service as `npm start` does, with test switches.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { it } from 'node:test';
import { startLocalService } from '../../test-support/start.ts';
import { api, call, control } from '../helpers.ts';

it('starts `npm start` as a process on a free port with test switches, and cleans up', async () => {
  const svc = await startLocalService();
  try {
    assert.match(svc.origin, /^http:\/\/127\.0\.0\.1:\d+$/);
    assert.equal((await call('GET', api(svc, 'health'))).json.status, 'ok');
    const res = await control(svc, 'faults', { path_prefix: 'health', count: 1 });
    assert.equal(res.status, 200);
    assert.equal((await call('GET', api(svc, 'health'))).status, 503);
    assert.ok(existsSync(svc.dbPath));
  } finally {
    await svc.stop();
  }
  assert.equal(existsSync(path.dirname(svc.dbPath)), false);
  await assert.rejects(call('GET', api(svc, 'health')));
});
