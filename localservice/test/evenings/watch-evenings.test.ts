import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { cardLines, wrapText } from '../../src/evenings/rules.ts';
import { judgeWatch, summarise, type Span } from '../../src/rooms/watch/rules.ts';
import { createUser } from '../../src/users/store.ts';
import { api, call, control, signIn, startTestService, type TestService } from '../helpers.ts';
import { Client, PEOPLE, settle, type Person } from '../rooms/support.ts';

// The watch question's verdict from what each viewer's socket saw, watched marks, evenings and the
// evening's card.

const MIN = 60_000;

describe('the watch rule', () => {
  const film = 100 * MIN;
  const cases: [string, Span[], number | null, string, number | null, number][] = [
    // name, seen spans, length, verdict, completion, largest gap (ms)
    ['nothing seen', [], film, 'none', 0, 0],
    ['a look in', [[0, 10 * MIN]], film, 'none', 0.1, 0],
    ['a quarter', [[0, 25 * MIN]], film, 'ask', 0.25, 0],
    ['all of it', [[0, film]], film, 'watched', 1, 0],
    [
      'nearly all, small skip',
      [
        [0, 40 * MIN],
        [44 * MIN, 95 * MIN],
      ],
      film,
      'watched',
      0.91,
      4 * MIN,
    ],
    [
      'nearly all, a big skip',
      [
        [0, 40 * MIN],
        [45 * MIN, 100 * MIN],
      ],
      film,
      'ask',
      0.95,
      5 * MIN,
    ],
    ['came late', [[20 * MIN, film]], film, 'ask', 0.8, 20 * MIN],
    [
      'seen twice counts once',
      [
        [0, 50 * MIN],
        [10 * MIN, 50 * MIN],
        [50 * MIN, 60 * MIN],
      ],
      film,
      'ask',
      0.6,
      0,
    ],
    ['spans past the end are cut', [[0, 200 * MIN]], film, 'watched', 1, 0],
    ['unknown length, short', [[0, 29 * MIN]], null, 'none', null, 0],
    [
      'unknown length, long',
      [
        [0, 10 * MIN],
        [50 * MIN, 80 * MIN],
      ],
      null,
      'ask',
      null,
      40 * MIN,
    ],
  ];
  for (const [name, spans, length, verdict, completion, gap] of cases) {
    it(name, () => {
      const s = summarise(spans, length);
      assert.equal(judgeWatch(s), verdict);
      if (completion === null) assert.equal(s.completion, null);
      else assert.ok(Math.abs(s.completion! - completion) < 1e-9, `completion ${s.completion}`);
      assert.equal(s.largestGapMs, gap);
    });
  }
});

describe('card texts', () => {
  it('wraps at spaces, cuts long words and ends what does not fit with …', () => {
    const cases: [string, number, number, string[]][] = [
      ['Вечер кино у Ани', 10, 3, ['Вечер кино', 'у Ани']],
      ['Суперкалифрагилистический', 10, 3, ['Суперкалиф', 'рагилистич', 'еский']],
      ['раз два три четыре пять шесть', 9, 2, ['раз два', 'три…']],
      ['  ', 10, 2, []],
      ['👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦', 2, 3, ['👨‍👩‍👧‍👦👨‍👩‍👧‍👦', '👨‍👩‍👧‍👦']],
    ];
    for (const [text, width, lines, want] of cases)
      assert.deepEqual(wrapText(text, width, lines), want, text);
  });

  it('keeps what people typed as it is', () => {
    const lines = cardLines({
      roomName: "100% кино: 'вечер' %{pts}",
      startedAt: '2026-12-14T18:00:00Z',
      watchedMs: 91 * MIN,
      companions: ['Марк', 'Лиза'],
      titles: ['Маяк'],
    });
    assert.equal(lines.room, "100% кино:\n'вечер' %{pts}");
    assert.equal(lines.day, '14 декабря 2026');
    assert.equal(lines.minutes, '91 минуту вместе');
    assert.equal(lines.companions, 'С кем: Марк, Лиза');
  });
});

/** A service on a clock the test moves, with the demo people signed in. */
class Evening {
  svc!: TestService;
  clockMs = Date.parse('2026-12-14T17:00:00Z');
  tokens = {} as Record<Person, string>;
  sockets: Client[] = [];
  async start() {
    this.svc = await startTestService({ now: () => new Date(this.clockMs) });
    for (const id of PEOPLE) this.tokens[id] = (await signIn(this.svc, id)).access_token;
  }
  call(who: Person, method: string, p: string, body?: unknown) {
    return call(method, api(this.svc, p), { token: this.tokens[who], body });
  }
  /** A viewer's socket in the room, its app active or not; answers once the service has it. */
  async watch(code: string, who: Person, active = true): Promise<Client> {
    const c = new Client(this.svc, code, this.tokens[who]);
    this.sockets.push(c);
    await c.hello();
    await this.activity(c, active);
    return c;
  }
  /** Tells the service whether the viewer's app is in front, and waits for its answer. */
  async activity(c: Client, active: boolean) {
    const sent = Math.random();
    c.send('TIME_SYNC', { client_sent_ms: sent, watch_active: active });
    while ((await c.next('TIME_SYNC_ACK')).payload.client_sent_ms !== sent);
  }
  async playback(code: string, isPlaying: boolean, seconds: number) {
    const base = (await this.call('demo-anya', 'GET', `rooms/${code}/playback`)).json;
    const res = await this.call('demo-anya', 'POST', `rooms/${code}/playback`, {
      op: 'seek',
      is_playing: isPlaying,
      position_seconds: seconds,
      base_seq: base.seq,
      media_epoch: base.media_epoch,
    });
    assert.equal(res.status, 200, res.text);
  }
  /** A room playing a video of the given length, bound to a catalogue film; answers the film's id. */
  async filmRoom(code: string, lengthSeconds: number, members: Person[]): Promise<string> {
    const made = await control(this.svc, 'rooms', {
      code,
      name: 'Вечер кино у Ани',
      host_id: 'demo-anya',
      participant_ids: members,
      video: { title: 'Маяк, полная версия', source_value: 'https://cdn.example.org/mayak.mp4' },
    });
    assert.equal(made.status, 200, JSON.stringify(made.json));
    const media = (await this.call('demo-anya', 'GET', `rooms/${code}`)).json.current_media.id;
    await this.call('demo-anya', 'POST', `rooms/${code}/media/${media}/duration`, {
      duration_seconds: lengthSeconds,
    });
    const film = (await this.call('demo-anya', 'POST', 'films', { tmdb_id: 104 })).json;
    const bound = await this.call('demo-anya', 'PUT', `rooms/${code}/current-film`, { film_id: film.id });
    assert.equal(bound.status, 200, bound.text);
    return film.id;
  }
  verdict(code: string, who: Person) {
    return this.call(who, 'GET', `rooms/${code}/watch-verdict`).then((r) => r.json);
  }
  async stop() {
    for (const s of this.sockets) s.close();
    await this.svc.stop();
  }
}

describe('the watch verdict over the room channel', () => {
  const e = new Evening();
  before(() => e.start());
  after(() => e.stop());

  it('judges each viewer by what their own socket saw while their app was in front', async () => {
    const code = 'VERDKT';
    const filmId = await e.filmRoom(code, 600, ['demo-mark', 'demo-liza', 'demo-timur']);
    await e.watch(code, 'demo-anya');
    await e.watch(code, 'demo-timur', false); // in the room, the app in the background
    await e.playback(code, true, 0);
    e.clockMs += 100_000;
    await e.playback(code, false, 100); // a long pause sees nothing
    e.clockMs += 1000_000;
    await e.playback(code, true, 100);
    e.clockMs += 250_000; // at 350 s
    await e.watch(code, 'demo-mark'); // came late
    e.clockMs += 260_000; // past the end at 600 s

    const film = { id: filmId, title: 'Ёлочный базар', poster_url: '/poster-movie-104.png' };
    const cases: [Person, string, number, number][] = [
      ['demo-anya', 'watched', 1, 0],
      ['demo-mark', 'ask', 0.417, 350],
      ['demo-timur', 'none', 0, 0],
      ['demo-liza', 'none', 0, 0], // joined, never opened the channel
    ];
    for (const [who, verdict, completion, gap] of cases) {
      assert.deepEqual(
        await e.verdict(code, who),
        { verdict, film, completion, largest_gap_seconds: gap },
        who,
      );
    }
    assert.equal((await e.call('demo-liza', 'GET', 'rooms/VMESTE/watch-verdict')).status, 403); // not inside
  });

  it('asks nothing about a video that is not a film', async () => {
    const code = 'NOFILM';
    await e.filmRoom(code, 120, []);
    await e.call('demo-anya', 'PUT', `rooms/${code}/current-film`, { film_id: null });
    await e.watch(code, 'demo-anya');
    await e.playback(code, true, 0);
    e.clockMs += 120_000;
    assert.deepEqual(await e.verdict(code, 'demo-anya'), {
      verdict: 'none',
      film: null,
      completion: null,
      largest_gap_seconds: null,
    });
  });

  it('gives the verdict a test sets, only behind the test key, until it is cleared', async () => {
    const code = 'FORCED';
    await e.filmRoom(code, 600, ['demo-mark']);
    const set = (body: unknown, secret = e.svc.secret) =>
      call('PUT', api(e.svc, `__test/rooms/${code}/watch-verdict`), {
        body,
        headers: { 'x-zeyo-test-secret': secret },
      });
    assert.equal((await set({ user_id: 'demo-mark', verdict: 'ask' }, 'wrong-secret-value')).status, 403);
    assert.equal((await set({ user_id: 'demo-mark', verdict: 'ask', completion: 0.5 })).status, 204);
    const forced = await e.verdict(code, 'demo-mark');
    assert.deepEqual([forced.verdict, forced.completion, forced.film.title], ['ask', 0.5, 'Ёлочный базар']);
    assert.equal((await e.verdict(code, 'demo-anya')).verdict, 'none');
    assert.equal((await set({ user_id: 'demo-mark', verdict: null })).status, 204);
    assert.equal((await e.verdict(code, 'demo-mark')).verdict, 'none');

    // Seen stretches put in place go through the real rule.
    const seen = await call('POST', api(e.svc, `__test/rooms/${code}/watch-seen`), {
      body: {
        user_id: 'demo-mark',
        spans: [
          [0, 300],
          [400, 600],
        ],
      },
      headers: { 'x-zeyo-test-secret': e.svc.secret },
    });
    assert.equal(seen.status, 204);
    const real = await e.verdict(code, 'demo-mark');
    assert.deepEqual([real.verdict, real.completion, real.largest_gap_seconds], ['ask', 0.833, 100]);
  });
});

describe('watched marks', () => {
  const e = new Evening();
  before(() => e.start());
  after(() => e.stop());

  it('keeps the latest answer per user and film, and refuses what is not one', async () => {
    const film = (await e.call('demo-mark', 'POST', 'films', { tmdb_id: 101 })).json.id;
    const mark = (who: Person, id: string, body: unknown) => e.call(who, 'POST', `films/${id}/watched`, body);
    const read = async (who: Person) => (await e.call(who, 'GET', `films/${film}/watched`)).json.watched;
    assert.equal(await read('demo-mark'), null);
    assert.equal((await mark('demo-mark', film, { watched: true })).status, 204);
    assert.equal((await mark('demo-mark', film, { watched: false })).status, 204);
    assert.equal(await read('demo-mark'), false);
    assert.equal(await read('demo-liza'), null);
    const refused: [string, unknown, number][] = [
      ['999999', { watched: true }, 404],
      [film, { watched: 'да' }, 400],
      [film, {}, 400],
    ];
    for (const [id, body, status] of refused)
      assert.equal((await mark('demo-mark', id, body)).status, status);
    assert.equal(
      (await call('POST', api(e.svc, `films/${film}/watched`), { body: { watched: true } })).status,
      401,
    );
    assert.equal(await read('demo-mark'), false);
  });
});

const jpegInfo = (jpeg: Buffer) => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'zeyo-card-test-'));
  try {
    const file = path.join(dir, 'card.jpg');
    writeFileSync(file, jpeg);
    const out = execFileSync('ffprobe', [
      '-v',
      'error',
      '-show_entries',
      'stream=codec_name,width,height',
      '-of',
      'json',
      file,
    ]).toString();
    return JSON.parse(out).streams[0] as { codec_name: string; width: number; height: number };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
};

/** The ffmpeg processes this test process has running now. */
function ffmpegChildren(): string[] {
  const pids = readdirSync('/proc/self/task').flatMap((t) => {
    try {
      return readFileSync(`/proc/self/task/${t}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch {
      return [];
    }
  });
  return pids.filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'ffmpeg';
    } catch {
      return false;
    }
  });
}

/** Watches the card drawings while `work` runs: the most at once, and how many in all. */
async function drawings<T>(work: () => Promise<T>): Promise<{ result: T; most: number; all: number }> {
  const seen = new Set<string>();
  let most = 0;
  const look = () => {
    const now = ffmpegChildren();
    now.forEach((pid) => seen.add(pid));
    most = Math.max(most, now.length);
  };
  const timer = setInterval(look, 2);
  try {
    const result = await work();
    return { result, most, all: seen.size };
  } finally {
    clearInterval(timer);
  }
}

describe('evenings and their card', () => {
  const e = new Evening();
  before(() => e.start());
  after(() => e.stop());

  const latest = async (who: Person) => (await e.call(who, 'GET', 'evenings/latest')).json;
  const card = (who: Person, id: string, format = 'story') =>
    call('GET', api(e.svc, `evenings/${id}/card.jpg?format=${format}`), { token: e.tokens[who] });
  const cardBytes = (who: Person, id: string) =>
    fetch(api(e.svc, `evenings/${id}/card.jpg?format=story`), {
      headers: { authorization: `Bearer ${e.tokens[who]}` },
    }).then(async (r) => ({
      status: r.status,
      type: r.headers.get('content-type'),
      body: Buffer.from(await r.arrayBuffer()),
    }));

  it('makes one evening of watching together, continued on coming back, and a new one after a break', async () => {
    const code = 'EVENIN';
    await e.filmRoom(code, 3 * 3600, ['demo-mark', 'demo-liza']);
    assert.equal(await latest('demo-anya'), null);
    const started = e.clockMs;
    const anya = await e.watch(code, 'demo-anya');
    await e.watch(code, 'demo-mark');
    await e.playback(code, true, 0);
    e.clockMs += 20_000;
    assert.equal(await latest('demo-anya'), null, 'too short to be an evening');
    e.clockMs += 40_000;
    anya.close();
    await anya.closedWithin();
    await e.watch(code, 'demo-liza'); // Аня gone, Лиза in
    e.clockMs += 60_000;
    const first = await latest('demo-anya');
    assert.deepEqual(first, {
      id: first.id,
      started_at: new Date(started).toISOString(),
      room_code: code,
      room_name: 'Вечер кино у Ани',
      watched_seconds: 60,
    });
    assert.equal((await latest('demo-mark')).watched_seconds, 120);
    assert.notEqual((await latest('demo-mark')).id, first.id, 'each person has their own evening');

    // Back an hour later: the same evening; back after a long break: a new one.
    e.clockMs += 3600_000;
    await e.watch(code, 'demo-anya');
    e.clockMs += 30_000;
    const again = await latest('demo-anya');
    assert.deepEqual([again.id, again.watched_seconds], [first.id, 90]);
    await e.playback(code, false, 0);
    for (const s of e.sockets.splice(0)) {
      s.close();
      await s.closedWithin();
    }
    e.clockMs += 4 * 3600_000;
    await e.playback(code, true, 0);
    await e.watch(code, 'demo-anya');
    e.clockMs += 40_000;
    const next = await latest('demo-anya');
    assert.notEqual(next.id, first.id);
    assert.equal(next.started_at, new Date(e.clockMs - 40_000).toISOString());
  });

  it('draws the card as a portrait JPEG for its owner only', async () => {
    const { id } = (await e.call('demo-anya', 'GET', 'evenings/latest')).json;
    const got = await cardBytes('demo-anya', id);
    assert.equal(got.status, 200);
    assert.equal(got.type, 'image/jpeg');
    assert.deepEqual([...got.body.subarray(0, 2)], [0xff, 0xd8]);
    assert.deepEqual([...got.body.subarray(-2)], [0xff, 0xd9]);
    assert.ok(got.body.length > 20_000, `${got.body.length} bytes`);
    assert.deepEqual(jpegInfo(got.body), { codec_name: 'mjpeg', width: 1080, height: 1920 });
    assert.equal((await card('demo-mark', id)).status, 404);
    assert.equal((await card('demo-anya', 'no-such-evening')).status, 404);
    assert.equal((await card('demo-anya', id, 'square')).status, 400);
  });

  it('draws a card once per evening and what it shows, and at most two drawings at a time', async () => {
    const evening = async (room_name: string) =>
      (await control(e.svc, 'evenings', { user_id: 'demo-timur', room_name, companion_ids: ['demo-mark'] }))
        .json.id as string;
    const one = await evening('Один вечер');
    const same = await drawings(() =>
      Promise.all(Array.from({ length: 6 }, () => cardBytes('demo-timur', one))),
    );
    assert.ok(same.result.every((r) => r.status === 200 && r.body.equals(same.result[0].body)));
    assert.ok(same.all <= 1, `six asks for one card drew ${same.all} times`);
    const again = await drawings(() => cardBytes('demo-timur', one));
    assert.deepEqual([again.result.status, again.all], [200, 0], 'drawn again');
    assert.ok(again.result.body.equals(same.result[0].body));

    const six = await Promise.all(Array.from({ length: 6 }, (_, i) => evening(`Вечер ${i}`)));
    const many = await drawings(() => Promise.all(six.map((id) => cardBytes('demo-timur', id))));
    assert.ok(many.result.every((r) => r.status === 200));
    assert.ok(many.most <= 2, `${many.most} drawings at once`);
    assert.ok(many.all >= 2, `${many.all} drawings seen of six`);

    // A companion's new name is a new card.
    assert.equal((await e.call('demo-mark', 'PATCH', 'users/me', { name: 'Маркус' })).status, 200);
    const renamed = await cardBytes('demo-timur', one);
    assert.equal(renamed.status, 200);
    assert.ok(!renamed.body.equals(same.result[0].body), 'the old card after a rename');
  });

  it('draws room names with %, : and quotes as typed', async () => {
    const render = async (roomName: string) => {
      const made = await control(e.svc, 'evenings', { user_id: 'demo-liza', room_name: roomName });
      assert.equal(made.status, 201, JSON.stringify(made.json));
      const got = await cardBytes('demo-liza', made.json.id);
      assert.equal(got.status, 200, `${roomName}: ${got.body.toString().slice(0, 200)}`);
      assert.equal(jpegInfo(got.body).codec_name, 'mjpeg');
      return got.body;
    };
    // Were the name expanded or read as filter text, each pair would draw the same picture (or none).
    const pairs: [string, string][] = [
      ['%{n}', '0'],
      ['%%', '%'],
      ["Кино: 'вечер'", 'Кино'],
      ['a\\,b;c[d]', 'a'],
    ];
    for (const [typed, collapsed] of pairs) {
      assert.notDeepEqual(await render(typed), await render(collapsed), typed);
    }
  });
});

describe('viewers and rooms that vanish while playing', () => {
  const e = new Evening();
  before(() => e.start());
  after(() => e.stop());
  const latest = async (who: Person) => {
    const res = await e.call(who, 'GET', 'evenings/latest');
    assert.equal(res.status, 200, res.text);
    return res.json;
  };

  it('keeps the room working for everyone when a viewer deletes the account mid-film', async () => {
    const code = 'GONEAC';
    await e.filmRoom(code, 3600, ['demo-mark']);
    const user = createUser(e.svc.ctx.db, { name: 'Гость', email: null, now: new Date(e.clockMs) });
    const token = (await signIn(e.svc, user.id)).access_token;
    assert.equal(
      (
        await call('POST', api(e.svc, `rooms/${code}/participants`), {
          token,
          body: { display_name: 'Гость' },
        })
      ).status,
      200,
    );
    const anya = await e.watch(code, 'demo-anya');
    const guest = new Client(e.svc, code, token);
    e.sockets.push(guest);
    await guest.hello();
    await e.activity(guest, true);
    await e.playback(code, true, 0);
    e.clockMs += 60_000;

    assert.equal((await call('DELETE', api(e.svc, 'auth/me'), { token })).status, 204);
    assert.equal(await guest.closedWithin(), 4403);
    // Playback changes are answered and heard, new sockets are let in, evenings are read.
    await settle(anya);
    anya.drain();
    await e.playback(code, false, 60);
    assert.equal((await anya.next('STATE_BROADCAST')).payload.snapshot.is_playing, false);
    const mark = new Client(e.svc, code, e.tokens['demo-mark']);
    e.sockets.push(mark);
    await mark.hello();
    assert.equal((await latest('demo-anya')).watched_seconds, 60);
    assert.equal(await latest('demo-mark'), null);
  });

  it('counts the last stretch of a room deleted while playing, under the name it had', async () => {
    const code = 'GONERM';
    await e.filmRoom(code, 3600, []);
    const anya = await e.watch(code, 'demo-anya');
    await e.playback(code, true, 0);
    e.clockMs += 60_000;
    const before = await latest('demo-anya');
    e.clockMs += 60_000;
    assert.equal((await e.call('demo-anya', 'DELETE', `rooms/${code}`)).status, 204);
    assert.equal(await anya.closedWithin(), 4404);
    assert.deepEqual(await latest('demo-anya'), { ...before, watched_seconds: 120 });
  });
});
