import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { People } from './support.ts';

// Someone the host removes from a room keeps nothing of it: no voice token, no posting, no reading.

const people = new People();
before(() => people.start());
after(() => people.stop());

describe('removed from a room', () => {
  const removals: [string, (code: string) => Promise<{ status: number }>][] = [
    ['removed', (code) => people.call('demo-anya', 'DELETE', `rooms/${code}/participants/demo-mark`)],
    [
      'banned',
      (code) => people.call('demo-anya', 'POST', `rooms/${code}/blocked-users`, { user_id: 'demo-mark' }),
    ],
  ];
  for (const [i, [how, remove]] of removals.entries()) {
    it(`a participant ${how} by the host gets no voice token and cannot post`, async () => {
      const code = await people.room(`GONE${i}`);
      assert.equal((await people.join(code, 'demo-mark', 'Марк')).status, 200);
      const calls: [string, string, unknown?][] = [
        ['GET', `rooms/${code}/voice-token`],
        ['POST', `rooms/${code}/messages`, { text: 'привет', type: 'user' }],
        ['GET', `rooms/${code}/participants`],
      ];
      for (const [method, path, body] of calls)
        assert.equal(
          (await people.call('demo-mark', method, path, body)).status,
          200,
          `${method} ${path} before`,
        );
      assert.ok([200, 204].includes((await remove(code)).status));
      for (const [method, path, body] of calls)
        assert.equal(
          (await people.call('demo-mark', method, path, body)).status,
          403,
          `${method} ${path} after`,
        );
      // The host keeps voice.
      assert.equal((await people.call('demo-anya', 'GET', `rooms/${code}/voice-token`)).status, 200);
    });
  }
});
