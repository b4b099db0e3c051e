// The player page: which provider addresses it takes, the clip that stands in, and the page itself.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { BAD_PROVIDER, BAD_QUERY, BAD_SRC, checkEmbed, clipFor, EMBED_CLIPS } from '../../src/embed/rules.ts';
import {
  APP_ORIGIN,
  call,
  control,
  DEV_ORIGIN,
  hasCyrillic,
  startTestService,
  type TestService,
} from '../helpers.ts';

const VK = 'https://vk.com/video_ext.php?oid=-22822305&id=456239018&hd=2&js_api=1&hash=ab_C-9';
const RUTUBE = 'https://rutube.ru/play/embed/c6cc4d620b1d4338901770a44b3e82f4/';
const YOUTUBE =
  'https://www.youtube.com/embed/dQw4w9WgXcQ?playsinline=1&rel=0&enablejsapi=1&origin=http%3A%2F%2F127.0.0.1%3A8787';

describe('checkEmbed', () => {
  const accepted: [string, string, string][] = [
    ['vk', VK, 'vk:-22822305_456239018'],
    ['vk', 'https://vk.com/video_ext.php?oid=1&id=2', 'vk:1_2'],
    ['rutube', RUTUBE, 'rutube:c6cc4d620b1d4338901770a44b3e82f4'],
    ['rutube', 'https://rutube.ru/play/embed/abc/?p=Xy_z-1', 'rutube:abc'],
    ['rutube', 'https://rutube.ru/play/embed/abc', 'rutube:abc'],
    ['youtube', YOUTUBE, 'youtube:dQw4w9WgXcQ'],
    ['youtube', 'https://www.youtube-nocookie.com/embed/abc_-1', 'youtube:abc_-1'],
  ];
  it('takes each provider player address and names the video it shows', () => {
    for (const [provider, src, key] of accepted) {
      assert.deepEqual(checkEmbed(provider, src), { ok: true, key }, `${provider} ${src}`);
    }
  });

  const refused: [unknown, unknown, string][] = [
    ['dailymotion', VK, BAD_PROVIDER],
    ['VK', VK, BAD_PROVIDER],
    ['__proto__', VK, BAD_PROVIDER],
    [undefined, VK, BAD_PROVIDER],
    ['vk', 'javascript:alert(1)//https://vk.com/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'data:text/html,<script>alert(1)</script>', BAD_SRC],
    ['vk', 'http://vk.com/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', '//vk.com/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://evil.example/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://vk.com.evil.example/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://vk.com@evil.example/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://evil.example@vk.com/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://vk.com:8443/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://vk.com\\@evil.example/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://v\tk.com/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://vk%2Ecom/video_ext.php?oid=1&id=2', BAD_SRC],
    ['vk', 'https://vk.com/video_ext.php?oid=1&id=2&oid=3', BAD_SRC],
    ['vk', 'https://vk.com/video_ext.php?oid=1', BAD_SRC],
    ['vk', 'https://vk.com/video_ext.php?oid=a&id=2', BAD_SRC],
    ['vk', 'https://vk.com/video_ext.php?oid=1&id=2&next=https://evil.example', BAD_SRC],
    ['vk', 'https://vk.com/video_ext.php?oid=1&id=2&hash=%3Cscript%3E', BAD_SRC],
    ['vk', 'https://vk.com/video_ext.php/../x?oid=1&id=2', BAD_SRC],
    ['vk', 'https://vk.com/video_ext.php?oid=1&id=2#frag', BAD_SRC],
    ['vk', RUTUBE, BAD_SRC],
    ['rutube', 'https://rutube.ru/video/abc/', BAD_SRC],
    ['rutube', 'https://rutube.ru/play/embed/..%2F..%2Fadmin/', BAD_SRC],
    ['rutube', 'https://rutube.ru/play/embed/abc/?p=1&next=x', BAD_SRC],
    ['youtube', 'https://www.youtube.com/watch?v=dQw4w9WgXcQ', BAD_SRC],
    ['youtube', 'https://www.youtube.com/embed/abc/extra', BAD_SRC],
    ['youtube', 'https://www.youtube.com/embed/abc?origin=javascript:alert(1)', BAD_SRC],
    ['youtube', 'https://youtu.be/abc', BAD_SRC],
    ['youtube', 'https://www.youtube.com/embed/' + 'a'.repeat(3000), BAD_SRC],
    ['youtube', 42, BAD_SRC],
    ['youtube', '', BAD_SRC],
  ];
  it('refuses every other provider, scheme, host, path and query', () => {
    for (const [provider, src, detail] of refused) {
      assert.deepEqual(
        checkEmbed(provider, src),
        { ok: false, detail },
        `${String(provider)} ${String(src)}`,
      );
    }
  });
});

describe('clipFor', () => {
  it('maps a video to one clip, every time, and uses both clips', () => {
    const keys = Array.from({ length: 40 }, (_, i) => `youtube:id${i}`);
    for (const key of keys) assert.equal(clipFor(key), clipFor(key));
    assert.deepEqual(new Set(keys.map(clipFor)), new Set(EMBED_CLIPS));
  });
});

describe('GET /zeyo-embed/player.html', () => {
  let svc: TestService;
  before(async () => {
    svc = await startTestService();
  });
  after(() => svc.stop());
  const page = (query: string) => call('GET', `${svc.origin}/zeyo-embed/player.html${query}`);
  const configOf = (html: string) => JSON.parse(/\}\)\((\{.*\})\);\s*<\/script>/s.exec(html)![1]);

  it('serves the player for a provider address, framable only by our own origins, with a nonce script', async () => {
    const res = await page(`?provider=vk&src=${encodeURIComponent(VK)}`);
    assert.equal(res.status, 200);
    assert.match(String(res.headers['content-type']), /^text\/html/);
    const csp = String(res.headers['content-security-policy']);
    const ancestors = /frame-ancestors ([^;]+)/.exec(csp)![1].split(' ');
    assert.deepEqual(new Set(ancestors), new Set([APP_ORIGIN, DEV_ORIGIN, svc.origin]));
    const nonce = /'nonce-([^']+)'/.exec(csp)![1];
    assert.ok(res.text.includes(`<script nonce="${nonce}">`));
    assert.doesNotMatch(csp, /unsafe-inline'[^;]*script|script-src[^;]*unsafe/);
    const cfg = configOf(res.text);
    assert.equal(cfg.clip, clipFor('vk:-22822305_456239018'));
    assert.deepEqual(new Set(cfg.parents), new Set(ancestors));
    assert.equal(cfg.mode, 'normal');
    assert.ok(!res.text.includes('vk.com'), 'the page frames nothing remote');
  });

  it('gives every address form of one video the same clip', async () => {
    const a = configOf((await page(`?provider=rutube&src=${encodeURIComponent(RUTUBE)}`)).text);
    const b = configOf((await page(`?src=${encodeURIComponent(RUTUBE.slice(0, -1))}&provider=rutube`)).text);
    assert.equal(a.clip, b.clip);
  });

  it('refuses a bad pair or a bad query with a Russian detail', async () => {
    for (const [query, detail] of [
      [`?provider=vk&src=${encodeURIComponent('https://evil.example/')}`, BAD_SRC],
      [`?provider=evil&src=${encodeURIComponent(VK)}`, BAD_PROVIDER],
      [`?provider=vk&src=javascript%3Aalert(1)`, BAD_SRC],
      [`?provider=vk&provider=vk&src=${encodeURIComponent(VK)}`, BAD_QUERY],
      [`?provider=vk&src=${encodeURIComponent(VK)}&x=1`, BAD_QUERY],
      ['?provider=vk', BAD_QUERY],
      ['', BAD_QUERY],
    ]) {
      const res = await page(query);
      assert.equal(res.status, 400, query);
      assert.equal(res.json.detail, detail, query);
      assert.ok(hasCyrillic(res.json.detail));
    }
  });

  it('behaves as the test switch says, and the switch is guarded', async () => {
    const open = async () =>
      configOf((await page(`?provider=youtube&src=${encodeURIComponent(YOUTUBE)}`)).text);
    const res = await control(svc, 'embed', { mode: 'late_ready', ready_delay_ms: 1500 });
    assert.equal(res.status, 204);
    assert.deepEqual([(await open()).mode, (await open()).readyDelayMs], ['late_ready', 1500]);
    assert.equal((await control(svc, 'embed', { mode: 'explode' })).status, 400);
    const stranger = await call('POST', `${svc.origin}/zeyo-api/__test/embed`, {
      body: { mode: 'never_ready' },
    });
    assert.equal(stranger.status, 403);
    assert.equal((await open()).mode, 'late_ready');
    await control(svc, 'embed', { mode: 'normal' });
  });
});
