// The clip route: byte ranges, the generated clips, and names that must stay inside the folder.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { CLIPS, mediaRoot, parseRange, type RangeAnswer } from '../../src/media/clips.ts';
import { hasCyrillic, startTestService, type TestService } from '../helpers.ts';

describe('parseRange', () => {
  const whole: RangeAnswer = { kind: 'whole' };
  const none: RangeAnswer = { kind: 'unsatisfiable' };
  const part = (start: number, end: number): RangeAnswer => ({ kind: 'partial', start, end });
  const cases: [string | undefined, number, RangeAnswer][] = [
    [undefined, 1000, whole],
    ['bytes=0-499', 1000, part(0, 499)],
    ['bytes=500-', 1000, part(500, 999)],
    ['bytes=999-999', 1000, part(999, 999)],
    ['bytes=900-5000', 1000, part(900, 999)],
    ['bytes=0-99999999999999999999999', 1000, part(0, 999)],
    ['bytes=-200', 1000, part(800, 999)],
    ['bytes=-5000', 1000, part(0, 999)],
    ['Bytes = 10 - 20', 1000, part(10, 20)],
    ['bytes=1000-', 1000, none],
    ['bytes=5000-6000', 1000, none],
    ['bytes=-0', 1000, none],
    ['bytes=0-', 0, none],
    ['bytes=-1', 0, none],
    // Ignored: the whole file goes out.
    ['bytes=0-1,5-6', 1000, whole],
    ['items=0-5', 1000, whole],
    ['bytes=5-2', 1000, whole],
    ['bytes=-', 1000, whole],
    ['bytes=abc', 1000, whole],
    ['bytes=0x10-', 1000, whole],
    ['bytes=1.5-2', 1000, whole],
    ['', 1000, whole],
  ];
  it('honours one byte range, refuses ranges past the end and ignores the rest', () => {
    for (const [header, size, want] of cases) {
      assert.deepEqual(parseRange(header, size), want, `${JSON.stringify(header)} of ${size}`);
    }
  });
});

interface Raw {
  status: number;
  headers: http.IncomingHttpHeaders;
  body: Buffer;
}

/** A request with the path sent exactly as written (URL parsing would resolve `..` first). */
function raw(
  svc: TestService,
  rawPath: string,
  headers: Record<string, string> = {},
  method = 'GET',
): Promise<Raw> {
  const { hostname, port } = new URL(svc.origin);
  return new Promise((resolve, reject) => {
    const req = http.request({ hostname, port, path: rawPath, method, headers }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () =>
        resolve({ status: res.statusCode ?? 0, headers: res.headers, body: Buffer.concat(chunks) }),
      );
    });
    req.on('error', reject);
    req.end();
  });
}

/** A service whose media route reads `root` (the usual cache when undefined). */
async function serviceWithMedia(root?: string): Promise<TestService> {
  const saved = process.env.ZEYO_TEST_MEDIA;
  if (root !== undefined) process.env.ZEYO_TEST_MEDIA = root;
  try {
    return await startTestService();
  } finally {
    if (saved === undefined) delete process.env.ZEYO_TEST_MEDIA;
    else process.env.ZEYO_TEST_MEDIA = saved;
  }
}

describe('media route over the generated clips', () => {
  const root = mediaRoot();
  let svc: TestService;
  before(async () => {
    const missing = CLIPS.filter((c) => !existsSync(path.join(root, c.name))).map((c) => c.name);
    if (missing.length) {
      assert.fail(
        `test clips missing in ${root} (${missing.join(', ')}): run bash scripts/make-test-media.sh`,
      );
    }
    svc = await serviceWithMedia();
  });
  after(() => svc?.stop());

  it('answers byte ranges with exactly the bytes asked for, and the whole file without one', async () => {
    const bytes = readFileSync(path.join(root, 'clip-120s.mp4'));
    const size = bytes.length;
    const cases: [string | null, number, number, number][] = [
      [null, 200, 0, size - 1],
      ['bytes=0-', 206, 0, size - 1],
      ['bytes=1000-1999', 206, 1000, 1999],
      [`bytes=${size - 700}-${size + 5000}`, 206, size - 700, size - 1],
      ['bytes=-500', 206, size - 500, size - 1],
      ['bytes=0-1,5-6', 200, 0, size - 1],
    ];
    for (const [range, status, start, end] of cases) {
      const res = await raw(svc, '/zeyo-media/clip-120s.mp4', range ? { range } : {});
      assert.equal(res.status, status, String(range));
      assert.equal(res.headers['accept-ranges'], 'bytes', String(range));
      assert.equal(res.headers['content-length'], String(end - start + 1), String(range));
      assert.equal(
        res.headers['content-range'],
        status === 206 ? `bytes ${start}-${end}/${size}` : undefined,
      );
      assert.ok(res.body.equals(bytes.subarray(start, end + 1)), `body of ${range}`);
    }
  });

  it('refuses ranges past the end with 416 and the size', async () => {
    const size = readFileSync(path.join(root, 'clip-6s.mp4')).length;
    for (const range of [`bytes=${size}-`, 'bytes=-0', `bytes=${size + 10}-${size + 20}`]) {
      const res = await raw(svc, '/zeyo-media/clip-6s.mp4', { range });
      assert.equal(res.status, 416, range);
      assert.equal(res.headers['content-range'], `bytes */${size}`, range);
      assert.ok(hasCyrillic(JSON.parse(res.body.toString()).detail), range);
    }
  });

  it('serves each kind with its content type, HEAD without a body', async () => {
    const cases: [string, string][] = [
      ['clip-0.5s.mp4', 'video/mp4'],
      ['clip-120s.webm', 'video/webm'],
      ['hls-ts/index.m3u8', 'application/vnd.apple.mpegurl'],
      ['hls-ts/seg-000.ts', 'video/mp2t'],
      ['hls-fmp4/init.mp4', 'video/mp4'],
      ['hls-fmp4/seg-000.m4s', 'video/iso.segment'],
    ];
    for (const [name, type] of cases) {
      const size = readFileSync(path.join(root, name)).length;
      const get = await raw(svc, `/zeyo-media/${name}`);
      const head = await raw(svc, `/zeyo-media/${name}`, {}, 'HEAD');
      for (const res of [get, head]) {
        assert.equal(res.status, 200, name);
        assert.equal(res.headers['content-type'], type, name);
        assert.equal(res.headers['content-length'], String(size), name);
        assert.match(String(res.headers['cache-control']), /no-cache/, name);
      }
      assert.equal(get.body.length, size, name);
      assert.equal(head.body.length, 0, name);
    }
  });

  it('revalidates and drops a range asked against an older copy', async () => {
    const url = '/zeyo-media/clip-6s.mp4';
    const first = await raw(svc, url);
    const etag = String(first.headers.etag);
    assert.equal((await raw(svc, url, { 'if-none-match': etag })).status, 304);
    assert.equal((await raw(svc, url, { 'if-none-match': '"stale"' })).status, 200);
    assert.equal((await raw(svc, url, { range: 'bytes=0-9', 'if-range': etag })).status, 206);
    const stale = await raw(svc, url, { range: 'bytes=0-9', 'if-range': '"stale"' });
    assert.equal(stale.status, 200);
    assert.equal(stale.body.length, first.body.length);
  });

  it('every segment a playlist names is served, and the long playlist lasts ten hours', async () => {
    for (const name of ['hls-ts/index.m3u8', 'hls-fmp4/index.m3u8', 'hls-ts/long-10h.m3u8']) {
      const text = (await raw(svc, `/zeyo-media/${name}`)).body.toString();
      const uris = new Set(text.split('\n').filter((l) => l && !l.startsWith('#')));
      for (const m of text.matchAll(/URI="([^"]+)"/g)) uris.add(m[1]);
      assert.ok(uris.size > 1, name);
      for (const uri of uris) {
        const res = await raw(
          svc,
          `/zeyo-media/${path.posix.join(path.posix.dirname(name), uri)}`,
          {},
          'HEAD',
        );
        assert.equal(res.status, 200, `${uri} of ${name}`);
      }
    }
    const long = readFileSync(path.join(root, 'hls-ts/long-10h.m3u8'), 'utf8');
    const total = [...long.matchAll(/#EXTINF:([\d.]+)/g)].reduce((s, m) => s + Number(m[1]), 0);
    assert.ok(Math.abs(total - 36000) < 1, `long playlist lasts ${total} s`);
    assert.match(long, /#EXT-X-DISCONTINUITY/);
    assert.match(long, /#EXT-X-ENDLIST\s*$/);
  });

  it('the catalogue matches the clips: durations as listed, broken files do not decode', () => {
    for (const clip of CLIPS) {
      const file = path.join(root, clip.name);
      if (clip.durationS === null) {
        const run = spawnSync('ffmpeg', ['-v', 'error', '-nostdin', '-i', file, '-f', 'null', '-'], {
          encoding: 'utf8',
        });
        assert.ok(run.status !== 0 || run.stderr.trim() !== '', `${clip.name} decodes cleanly`);
        continue;
      }
      const probe = spawnSync(
        'ffprobe',
        ['-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', file],
        {
          encoding: 'utf8',
        },
      );
      assert.equal(probe.status, 0, `${clip.name}: ${probe.stderr}`);
      const seconds = Number(probe.stdout.trim());
      assert.ok(
        Math.abs(seconds - clip.durationS) < 0.1,
        `${clip.name} lasts ${seconds} s, not ${clip.durationS}`,
      );
    }
  });
});

describe('media route names and folder', () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'zeyo-media-test-'));
  const root = path.join(dir, 'media');
  let svc: TestService;
  before(async () => {
    writeFileSync(path.join(dir, 'secret.mp4'), 'outside the media folder');
    svc = await serviceWithMedia(root);
  });
  after(async () => {
    await svc?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it('answers 404 with a Russian sentence while the folder is missing, and serves clips once made', async () => {
    const res = await raw(svc, '/zeyo-media/a.mp4');
    assert.equal(res.status, 404);
    const detail = JSON.parse(res.body.toString()).detail;
    assert.ok(hasCyrillic(detail) && detail.includes('make-test-media.sh'), detail);
    assert.equal((await raw(svc, '/zeyo-api/health')).status, 200);

    mkdirSync(path.join(root, 'sub'), { recursive: true });
    writeFileSync(path.join(root, 'a.mp4'), 'clip a');
    assert.equal((await raw(svc, '/zeyo-media/a.mp4')).body.toString(), 'clip a');
  });

  it('serves only plain names inside the folder', async () => {
    mkdirSync(path.join(root, 'sub'), { recursive: true });
    writeFileSync(path.join(root, 'a.mp4'), 'clip a');
    writeFileSync(path.join(root, 'sub', 'b.ts'), 'segment b');
    writeFileSync(path.join(root, '.hidden.mp4'), 'hidden');
    writeFileSync(path.join(root, 'notes.txt'), 'not media');
    symlinkSync(path.join(dir, 'secret.mp4'), path.join(root, 'link.mp4'));
    for (const [p, body] of [
      ['a.mp4', 'clip a'],
      ['sub/b.ts', 'segment b'],
    ]) {
      const res = await raw(svc, `/zeyo-media/${p}`);
      assert.equal(res.status, 200, p);
      assert.equal(res.body.toString(), body, p);
    }
    const refused = [
      '../secret.mp4',
      '..%2fsecret.mp4',
      '%2e%2e/secret.mp4',
      'sub%2fb.ts',
      'sub/../a.mp4',
      'sub\\..\\a.mp4',
      `${dir}/secret.mp4`,
      encodeURIComponent(`${dir}/secret.mp4`),
      'a.mp4%00',
      'a.mp4%00.ts',
      '%00',
      '.hidden.mp4',
      'notes.txt',
      'link.mp4',
      'sub',
      '',
    ];
    for (const p of refused) {
      const res = await raw(svc, `/zeyo-media/${p}`);
      assert.equal(res.status, 404, p);
      assert.ok(hasCyrillic(JSON.parse(res.body.toString()).detail), p);
    }
  });
});
