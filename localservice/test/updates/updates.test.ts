// The update feed and installer files, default and put in place by tests.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, describe, it } from 'node:test';
import { api, call, startTestService, type TestService } from '../helpers.ts';

let svc: TestService;
before(async () => {
  svc = await startTestService();
});
after(() => svc.stop());

const setRelease = (body: unknown, secret = svc.secret) =>
  call('PUT', api(svc, '__test/update-release'), { body, headers: { 'x-zeyo-test-secret': secret } });

describe('update feed and files', () => {
  it('offers the running version until a test puts a release in place', async () => {
    const res = await call('GET', `${svc.origin}/zeyo-win/latest.json`);
    assert.equal(res.status, 200);
    assert.equal(res.json.version, '0.1.51');
    assert.ok(res.json.platforms['windows-x86_64']);
    assert.ok(res.json.platforms['linux-x86_64']);
  });

  it('serves the release a test sets, with and without a length', async () => {
    const body = Buffer.from('MZ installer bytes \u0000\u00ff');
    const feed = { version: '0.1.52', url: `${svc.origin}/zeyo-win/files/a.exe`, signature: 'c2ln' };
    const set = await setRelease({
      feed,
      files: {
        'a.exe': { body_base64: body.toString('base64') },
        'b.exe': { body_base64: body.toString('base64'), omit_length: true },
      },
    });
    assert.equal(set.status, 204);
    assert.deepEqual((await call('GET', `${svc.origin}/zeyo-win/latest.json`)).json, feed);
    for (const [name, length] of [
      ['a.exe', String(body.length)],
      ['b.exe', undefined],
    ] as const) {
      const res = await call('GET', `${svc.origin}/zeyo-win/files/${name}`);
      assert.equal(res.status, 200, name);
      assert.equal(res.headers['content-length'], length, name);
      assert.equal(res.headers['content-type'], 'application/octet-stream', name);
    }
    const missing = await call('GET', `${svc.origin}/zeyo-win/files/c.exe`);
    assert.equal(missing.status, 404);
  });

  it('serves a trickling and an endless file for tests of bounded downloads', async () => {
    const set = await setRelease({
      feed: null,
      files: {
        'slow.deb': { body_base64: '', serve: 'trickle', interval_ms: 100 },
        'endless.deb': { body_base64: '', serve: 'endless' },
      },
    });
    assert.equal(set.status, 204);
    // Reads until `enough` bytes came; answers how many came and how long it took.
    const read = (name: string, enough: number) =>
      new Promise<{ got: number; ms: number; length: string | undefined }>((resolve, reject) => {
        const started = Date.now();
        const req = http.get(`${svc.origin}/zeyo-win/files/${name}`, { agent: false }, (res) => {
          let got = 0;
          res.on('data', (chunk: Buffer) => {
            got += chunk.length;
            if (got < enough) return;
            req.destroy();
            resolve({ got, ms: Date.now() - started, length: res.headers['content-length'] });
          });
          res.on('end', () => reject(new Error(`${name} ended after ${got} bytes`)));
        });
        req.on('error', (e) => reject(e));
      });
    const slow = await read('slow.deb', 4);
    assert.ok(slow.ms >= 250, `four bytes took ${slow.ms} ms`);
    assert.equal(slow.length, undefined);
    const endless = await read('endless.deb', 4 << 20);
    assert.ok(endless.got >= 4 << 20);
  });

  it('takes releases only with the test key and only well-formed ones', async () => {
    const cases: [unknown, string, number][] = [
      [{ feed: null }, 'wrong', 403],
      [{ feed: 'text' }, svc.secret, 400],
      [{ feed: null, files: { '../x': { body_base64: '' } } }, svc.secret, 400],
      [{ feed: null, files: { x: { body_base64: '', serve: 'slowly' } } }, svc.secret, 400],
    ];
    for (const [body, secret, status] of cases) {
      assert.equal((await setRelease(body, secret)).status, status, JSON.stringify(body));
    }
  });
});
