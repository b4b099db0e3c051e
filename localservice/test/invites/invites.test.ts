// Invitation previews, meeting links and invitation reports.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { api, call, control, hasCyrillic, signIn, startTestService, type TestService } from '../helpers.ts';

let svc: TestService;
before(async () => {
  svc = await startTestService();
  await control(svc, 'rooms', {
    code: 'film-9',
    name: 'Закрытый показ',
    host_id: 'demo-liza',
    is_locked: true,
    media_title: 'Секретный фильм',
  });
});
after(() => svc.stop());

describe('invitation preview', () => {
  it('describes an open room to a signed-out visitor, in any letter case', async () => {
    for (const code of ['VMESTE', 'vmeste']) {
      const res = await call('GET', api(svc, `rooms/${code}/invite-preview`));
      assert.equal(res.status, 200, code);
      assert.deepEqual(res.json, {
        is_locked: false,
        thumbnail_url: null,
        media_title: 'Демо-ролик',
        room_name: 'Вечер кино у Ани',
        host_name: 'Аня',
        participants_count: 2,
      });
    }
  });

  it('tells nothing about a locked room and refuses unknown or malformed codes', async () => {
    const locked = await call('GET', api(svc, 'rooms/FILM-9/invite-preview'));
    assert.equal(locked.json.is_locked, true);
    assert.ok(!locked.text.includes('Секретный'));
    const cases: [string, number][] = [
      ['NOSUCH', 404],
      ['AB', 400],
      ['A'.repeat(17), 400],
      ['bad%20code', 400],
    ];
    for (const [code, status] of cases) {
      const res = await call('GET', api(svc, `rooms/${code}/invite-preview`));
      assert.equal(res.status, status, code);
      assert.ok(hasCyrillic(res.json.detail), code);
    }
  });
});

describe('meeting links and invitation reports', () => {
  it('maps a meeting id to its room for a signed-in user', async () => {
    const { access_token: token } = await signIn(svc, 'demo-mark');
    assert.equal((await control(svc, 'meetings', { id: 'Abc123Def456', room_code: 'film-9' })).status, 200);
    const cases: [string, string | undefined, number, unknown][] = [
      ['demomeeting1', token, 200, { room_code: 'VMESTE' }],
      ['Abc123Def456', token, 200, { room_code: 'FILM-9' }],
      ['abc123def456', token, 404, { detail: 'Ссылка-встреча недоступна.' }],
      ['short', token, 400, undefined],
      ['demomeeting1', undefined, 401, undefined],
    ];
    for (const [id, tok, status, body] of cases) {
      const res = await call('POST', api(svc, `meet/${id}/enter`), { token: tok });
      assert.equal(res.status, status, id);
      if (body) assert.deepEqual(res.json, body);
    }
  });

  it('records a used invitation', async () => {
    const { access_token: token } = await signIn(svc, 'demo-timur');
    const report = (room_code: unknown) =>
      call('POST', api(svc, 'events/invite-join'), { token, body: { room_code } });
    assert.equal((await report('vmeste')).status, 204);
    assert.equal((await report('NOSUCH')).status, 404);
    assert.equal((await report('x')).status, 400);
    assert.equal((await report(7)).status, 400);
    const rows = svc.ctx.db.prepare("SELECT room_code FROM invite_joins WHERE user_id = 'demo-timur'").all();
    assert.deepEqual(rows, [{ room_code: 'VMESTE' }]);
  });
});
