import {
  AddTrackRequest,
  DisconnectReason,
  JoinRequest,
  type JoinResponse,
  type LeaveRequest,
  type ParticipantUpdate,
  SessionDescription,
  SignalRequest,
  SignalResponse,
  TrackType,
  WrappedJoinRequest,
  WrappedJoinRequest_Compression,
} from '@livekit/protocol';
import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { after, before, describe, it } from 'node:test';
import { gzipSync } from 'node:zlib';
import { RtpHeader, RtpPacket } from 'werift';
import WebSocket from 'ws';
import { voiceToken } from '../../src/rooms/room/rules.ts';
import { keepSectionsOpen } from '../../src/voice/media.ts';
import { VoiceRoom, type Participant } from '../../src/voice/room.ts';
import { sha256Hex } from '../../src/auth/rules.ts';
import {
  decodeRequest,
  encodeResponse,
  readJoinQuery,
  type ResponseMessage,
} from '../../src/voice/signal.ts';
import { HOLD_MS, SpeakerMeter } from '../../src/voice/speakers.ts';
import { checkVoiceToken, newVoiceKeys } from '../../src/voice/tokens.ts';
import { api, APP_ORIGIN, call, control } from '../helpers.ts';
import { People, type Person } from '../rooms/support.ts';

// The voice server's own checks and wire, without a browser: tokens, frames, sections, speakers,
// and the signalling socket as a client library would open it.

const NOW = 1_800_000_000;
const keys = newVoiceKeys();
const grant = { identity: 'demo-mark', name: 'Марк', room: 'ROOM1', nowS: NOW, session: 'sign-in-1' };

/** Claims of our choosing under the signature of a real token (as a tampering client would send). */
function forge(claims: object): string {
  const [h, , sig] = voiceToken(grant, keys.apiKey, keys.secret).split('.');
  return [h, Buffer.from(JSON.stringify(claims)).toString('base64url'), sig].join('.');
}

describe('voice tokens', () => {
  it('takes a token of this run and reads identity, name and room from it', () => {
    const check = checkVoiceToken(voiceToken(grant, keys.apiKey, keys.secret), keys, NOW + 60);
    assert.deepEqual(check, {
      ok: true,
      claims: { identity: 'demo-mark', name: 'Марк', room: 'ROOM1', session: 'sign-in-1' },
    });
  });

  const good = voiceToken(grant, keys.apiKey, keys.secret);
  const [head, body] = good.split('.');
  const cases: [string, string, number, RegExp][] = [
    ['signed with another secret', voiceToken(grant, keys.apiKey, newVoiceKeys().secret), NOW, /signature/],
    [
      'claims changed after signing',
      forge({ sub: 'demo-anya', iss: keys.apiKey, exp: NOW + 99 }),
      NOW,
      /signature/,
    ],
    ['another api key', voiceToken(grant, 'someone-else', keys.secret), NOW, /api key/],
    ['expired', good, NOW + 6 * 3600 + 60, /expired/],
    ['not valid yet', good, NOW - 600, /not valid yet/],
    ['no signature', `${head}.${body}.`, NOW, /signature/],
    ['algorithm none', `${Buffer.from('{"alg":"none"}').toString('base64url')}.${body}.`, NOW, /algorithm/],
    ['not a token', 'hello', NOW, /malformed/],
  ];
  for (const [what, token, now, reason] of cases) {
    it(`refuses a token ${what}`, () => {
      const check = checkVoiceToken(token, keys, now);
      assert.equal(check.ok, false);
      assert.match((check as { reason: string }).reason, reason);
    });
  }

  it('refuses a token without a grant to join a room', () => {
    const [h] = good.split('.');
    const b = Buffer.from(
      JSON.stringify({ iss: keys.apiKey, sub: 'demo-mark', exp: NOW + 60, video: {} }),
    ).toString('base64url');
    const noRoom = `${h}.${b}.${createHmac('sha256', keys.secret).update(`${h}.${b}`).digest('base64url')}`;
    assert.deepEqual(checkVoiceToken(noRoom, keys, NOW), { ok: false, reason: 'token grants no room' });
  });
});

function wrapped(join: JoinRequest, compression: WrappedJoinRequest_Compression): string {
  const bytes = join.toBinary();
  const packed = compression === WrappedJoinRequest_Compression.GZIP ? gzipSync(bytes) : bytes;
  return Buffer.from(new WrappedJoinRequest({ joinRequest: packed, compression }).toBinary()).toString(
    'base64url',
  );
}

describe('signalling frames', () => {
  const offer = new SessionDescription({ type: 'offer', sdp: 'v=0\r\n', id: 7 });
  for (const compression of [WrappedJoinRequest_Compression.NONE, WrappedJoinRequest_Compression.GZIP]) {
    it(`reads the join request and its first offer (${WrappedJoinRequest_Compression[compression]})`, () => {
      const params = new URLSearchParams({
        access_token: 't',
        join_request: wrapped(new JoinRequest({ publisherOffer: offer }), compression),
      });
      const q = readJoinQuery(params, true);
      assert.ok(q.ok);
      assert.equal(q.token, 't');
      assert.deepEqual([q.join?.publisherOffer?.sdp, q.join?.publisherOffer?.id], ['v=0\r\n', 7]);
    });
  }

  const bad: [string, Record<string, string>, RegExp][] = [
    ['no token', { join_request: 'AAAA' }, /access token/],
    ['no join request', { access_token: 't' }, /join request/],
    ['a join request that is not base64', { access_token: 't', join_request: '%%%' }, /malformed/],
    [
      'a join request of random bytes',
      { access_token: 't', join_request: 'q83vEjRWeJA' },
      /malformed|compression/,
    ],
  ];
  for (const [what, query, reason] of bad) {
    it(`refuses a join with ${what}`, () => {
      const q = readJoinQuery(new URLSearchParams(query), true);
      assert.equal(q.ok, false);
      assert.match((q as { reason: string }).reason, reason);
    });
  }

  it('decodes a request frame, and answers null for bytes that are none', () => {
    const frame = new SignalRequest({ message: { case: 'offer', value: offer } }).toBinary();
    assert.equal(decodeRequest(frame)?.message.case, 'offer');
    assert.equal(decodeRequest(Buffer.from([0xff, 0xff, 0xff])), null);
    assert.equal(decodeRequest(new Uint8Array()), null);
    const out = SignalResponse.fromBinary(encodeResponse({ case: 'pong', value: 42n }));
    assert.deepEqual(out.message, { case: 'pong', value: 42n });
  });
});

describe('answers keep idle sections open', () => {
  const offer = [
    'v=0',
    'm=audio 9 X 111',
    'a=mid:0',
    'm=audio 0 X 111',
    'a=mid:1',
    'm=video 9 X 96',
    'a=mid:2',
  ].join('\r\n');
  const answer = [
    'v=0',
    'm=audio 0 X 111',
    'a=mid:0',
    'm=audio 0 X 111',
    'a=mid:1',
    'm=video 9 X 96',
    'a=mid:2',
  ].join('\r\n');
  it('opens what the offer left open, and leaves rejected and live sections alone', () => {
    const kept = keepSectionsOpen(offer, answer).split('\r\n');
    assert.deepEqual(
      kept.filter((l) => l.startsWith('m=')),
      ['m=audio 9 X 111', 'm=audio 0 X 111', 'm=video 9 X 96'],
    );
    assert.equal(kept.length, answer.split('\r\n').length);
  });
});

describe('speakers', () => {
  it('lists loud participants, loudest first, and forgets them after a pause', () => {
    const m = new SpeakerMeter();
    m.hear('anya', 30, 1000);
    m.hear('mark', 10, 1000);
    m.hear('liza', 90, 1000); // background noise, not speech
    assert.deepEqual(
      m.speaking(1100).map((s) => s.identity),
      ['mark', 'anya'],
    );
    m.hear('anya', 30, 1000 + HOLD_MS);
    assert.deepEqual(
      m.speaking(1001 + HOLD_MS).map((s) => s.identity),
      ['anya'],
    );
    m.forget('anya');
    assert.deepEqual(m.speaking(1001 + HOLD_MS), []);
  });
});

describe('packet forwarding', () => {
  /** A participant on a fake signalling link, and a way to feed its microphone packets by hand. */
  function joined(room: VoiceRoom, identity: string) {
    const said: ResponseMessage[] = [];
    const link = { send: (m: ResponseMessage) => said.push(m), close: () => {} };
    const p = room.join({ identity, name: identity, room: room.name, session: 's' }, link, null);
    return { p, said };
  }
  /** Publishes a microphone as its media arrives; answers what feeds the server a packet of it. */
  function publish(room: VoiceRoom, p: Participant, cid: string): (seq: number) => void {
    const add = new AddTrackRequest({ cid, type: TrackType.AUDIO, name: 'microphone' });
    room.request(p, new SignalRequest({ message: { case: 'addTrack', value: add } }));
    let feed: (rtp: RtpPacket) => void = () => assert.fail('no media handler');
    const transceiver = {
      kind: 'audio',
      mid: cid,
      headerExtensions: [],
      receiver: {
        remoteTrackId: cid,
        track: { onReceiveRtp: { subscribe: (f: typeof feed) => (feed = f) } },
      },
    };
    room.mediaArrived(p, transceiver as never);
    return (seq) =>
      feed(
        new RtpPacket(new RtpHeader({ payloadType: 111, sequenceNumber: seq, ssrc: 7 }), Buffer.from([seq])),
      );
  }

  it("drops a muted microphone's packets, and the host's mute holds whatever the muted client says", () => {
    const room = new VoiceRoom('ROOM1', '127.0.0.1', () => {});
    try {
      const anya = joined(room, 'anya');
      const mark = joined(room, 'mark');
      const talk = publish(room, mark.p, 'mic');
      const heard: number[] = [];
      const listen = () =>
        anya.p.waiting.at(-1)!.sink.onReceiveRtp.subscribe((r) => heard.push(r.payload[0]));
      listen();
      const sid = [...mark.p.published.keys()][0];
      const own = (muted: boolean) =>
        room.request(mark.p, new SignalRequest({ message: { case: 'mute', value: { sid, muted } } }));

      talk(1);
      own(true);
      talk(2);
      own(false);
      talk(3);
      assert.deepEqual(heard, [1, 3], 'his own mute');

      assert.equal(room.muteAll('mark'), true);
      assert.ok(
        mark.said.some((m) => m.case === 'mute' && m.value.muted),
        'told of the mute',
      );
      talk(4);
      own(false); // his client unmutes itself
      talk(5);
      const again = publish(room, mark.p, 'mic2'); // or publishes a fresh microphone
      listen();
      again(6);
      assert.deepEqual(heard, [1, 3], "the host's mute");
      assert.ok(
        [...mark.p.published.values()].every((pub) => pub.info.muted),
        'every track shows as muted',
      );
    } finally {
      room.close();
    }
  });
});

// The socket as the client library opens it, against the whole service.
const people = new People();
before(() => people.start());
after(() => people.stop());

interface Opened {
  ws: WebSocket;
  frames: SignalResponse[];
  next(kind: string, ms?: number): Promise<SignalResponse>;
}

async function tokenFor(who: 'demo-anya' | 'demo-mark' | 'demo-liza', code: string) {
  const res = await people.call(who, 'GET', `rooms/${code}/voice-token`);
  assert.equal(res.status, 200, res.text);
  return res.json as { url: string; token: string };
}

function open(url: string, token: string, origin = APP_ORIGIN): Promise<Opened> {
  const q = new URLSearchParams({
    access_token: token,
    join_request: wrapped(new JoinRequest({}), WrappedJoinRequest_Compression.GZIP),
  });
  const ws = new WebSocket(`${url}/rtc/v1?${q}`, { headers: { origin } });
  const frames: SignalResponse[] = [];
  const waiters: (() => void)[] = [];
  ws.on('message', (data) => {
    frames.push(SignalResponse.fromBinary(new Uint8Array(data as Buffer)));
    waiters.splice(0).forEach((w) => w());
  });
  const next = (kind: string, ms = 3000) =>
    new Promise<SignalResponse>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${kind} frame`)), ms);
      const look = () => {
        const i = frames.findIndex((f) => f.message.case === kind);
        if (i < 0) return void waiters.push(look);
        clearTimeout(timer);
        resolve(frames.splice(i, 1)[0]);
      };
      look();
    });
  return new Promise((resolve, reject) => {
    ws.once('open', () => resolve({ ws, frames, next }));
    ws.once('unexpected-response', (_req, res) => reject(new Error(`refused ${res.statusCode}`)));
    ws.once('error', reject);
  });
}

async function validate(url: string, token: string): Promise<number> {
  const res = await fetch(
    `${url.replace(/^ws/, 'http')}/rtc/v1/validate?access_token=${encodeURIComponent(token)}`,
  );
  return res.status;
}

describe('the voice server socket', () => {
  it('joins with a token from the route: a join answer with the server version, then the others come and go', async () => {
    const code = await people.room('VSOCK1', { participant_ids: ['demo-anya', 'demo-mark'] });
    const a = await tokenFor('demo-anya', code);
    const anya = await open(a.url, a.token);
    const join = (await anya.next('join')).message.value as JoinResponse;
    assert.ok(join.serverInfo?.version);
    assert.deepEqual(
      [join.participant?.identity, join.room?.name, join.otherParticipants.length],
      ['demo-anya', code, 0],
    );

    const m = await tokenFor('demo-mark', code);
    const mark = await open(m.url, m.token);
    const markJoin = (await mark.next('join')).message.value as JoinResponse;
    assert.deepEqual(
      markJoin.otherParticipants.map((p) => p.identity),
      ['demo-anya'],
    );
    const arrived = (await anya.next('update')).message.value as ParticipantUpdate;
    assert.deepEqual(
      arrived.participants.map((p) => p.identity),
      ['demo-mark'],
    );

    mark.ws.send(new SignalRequest({ message: { case: 'ping', value: 5n } }).toBinary());
    assert.equal((await mark.next('pong')).message.case, 'pong');

    // The host removes Марк: his socket is told to leave for good, Аня sees him go.
    assert.equal(
      (await people.call('demo-anya', 'DELETE', `rooms/${code}/participants/demo-mark`)).status,
      204,
    );
    const leave = (await mark.next('leave')).message.value as LeaveRequest;
    assert.deepEqual([leave.reason, leave.canReconnect], [DisconnectReason.PARTICIPANT_REMOVED, false]);
    const gone = (await anya.next('update')).message.value as ParticipantUpdate;
    assert.equal(gone.participants[0].identity, 'demo-mark');
    assert.equal(gone.participants[0].state, 3 /* DISCONNECTED */);
    anya.ws.close();
  });

  it('refuses what the token route would refuse, on the socket and on the check the client makes after', async () => {
    const code = await people.room('VSOCK2', { participant_ids: ['demo-anya', 'demo-mark'] });
    await people.room('VOTHER', { participant_ids: ['demo-anya'] });
    const { url } = await tokenFor('demo-anya', code);
    const k = people.svc.services.voice.keys;
    const now = Math.floor(Date.now() / 1000);
    const session = (who: Person) => people.svc.services.voice.session(sha256Hex(people.tokens[who]));
    const mint = (identity: Person, room: string, nowS = now, signIn = session(identity)) =>
      voiceToken({ identity, name: identity, room, nowS, session: signIn }, k.apiKey, k.secret);
    const cases: [string, string, number][] = [
      ['a member of the room', mint('demo-mark', code), 200],
      [
        'signed with another secret',
        voiceToken({ ...grant, room: code }, k.apiKey, newVoiceKeys().secret),
        401,
      ],
      ['expired', mint('demo-mark', code, now - 7 * 3600), 401],
      ['for a room the user is not in', mint('demo-mark', 'VOTHER'), 403],
      ['for a user outside the room', mint('demo-liza', code), 403],
      ['for a room that does not exist', mint('demo-anya', 'NOROOM'), 403],
      ["with another person's sign-in", mint('demo-mark', code, now, session('demo-anya')), 401],
    ];
    for (const [what, token, status] of cases) {
      assert.equal(await validate(url, token), status, what);
      if (status === 200) continue;
      await assert.rejects(open(url, token), new RegExp(`refused ${status}`), what);
    }
    // A page of a site the service does not serve cannot open voice with a good token.
    await assert.rejects(open(url, mint('demo-mark', code), 'https://elsewhere.example'), /refused 403/);
  });

  it('ends voice at once on a ban, a sign-out everywhere or a deleted account, and refuses the token after', async () => {
    const endings: [string, (id: string, token: string) => Promise<unknown>, number][] = [
      ['banned', (id) => control(people.svc, 'ban', { user_id: id, until: null }), 403],
      ['signed out everywhere', (id) => control(people.svc, 'revoke-tokens', { user_id: id }), 401],
      ['deleted', (_id, token) => call('DELETE', api(people.svc, 'auth/me'), { token }), 401],
    ];
    for (const [i, [what, end, status]] of endings.entries()) {
      const code = await people.room(`VEND${i}`);
      const v = await people.newcomer(`Голос ${i}`);
      const as = (method: string, path: string, body?: unknown) =>
        call(method, api(people.svc, path), { token: v.token, body });
      assert.equal((await as('POST', `rooms/${code}/participants`, { display_name: 'Голос' })).status, 200);
      const { url, token } = (await as('GET', `rooms/${code}/voice-token`)).json;
      const a = await tokenFor('demo-anya', code);
      const anya = await open(a.url, a.token);
      await anya.next('join');
      const voice = await open(url, token);
      await voice.next('join');
      await anya.next('update');

      await end(v.id, v.token);
      // Well before the periodic check could have seen it.
      const leave = (await voice.next('leave', 500)).message.value as LeaveRequest;
      assert.equal(leave.canReconnect, false, what);
      const gone = (await anya.next('update', 500)).message.value as ParticipantUpdate;
      assert.deepEqual([gone.participants[0].identity, gone.participants[0].state], [v.id, 3], what);
      assert.equal(await validate(url, token), status, what);
      await assert.rejects(open(url, token), new RegExp(`refused ${status}`), what);
      anya.ws.close();
    }
  });
});
