import {
  DisconnectReason,
  JoinResponse,
  LeaveRequest,
  LeaveRequest_Action,
  MediaSectionsRequirement,
  MuteTrackRequest,
  ParticipantInfo,
  ParticipantInfo_State,
  ParticipantPermission,
  ParticipantUpdate,
  Pong,
  Room,
  ServerInfo,
  SessionDescription,
  SignalRequest,
  SpeakerInfo,
  SpeakersChanged,
  TrackInfo,
  TrackPublishedResponse,
  TrackType,
  type AddTrackRequest,
} from '@livekit/protocol';
import { randomBytes } from 'node:crypto';
import type { MediaStreamTrack, RTCPeerConnection, RTCRtpTransceiver, RtpPacket } from 'werift';
import {
  answerOffer,
  audioLevelId,
  copyForListener,
  levelOf,
  newForwardTrack,
  newPeerConnection,
} from './media.ts';
import type { ResponseMessage } from './signal.ts';
import { SpeakerMeter, speakersKey } from './speakers.ts';
import type { VoiceClaims } from './tokens.ts';

// Rooms of the voice server: who is in, which microphones are published, and who hears whom.

export const SERVER_VERSION = '1.9.0';
// The signalling protocol level whose data channels are negotiated on both sides.
const PROTOCOL = 18;
const SPEAKER_TICK_MS = 100;
const MAX_TRACKS_PER_PARTICIPANT = 2;

const newSid = (prefix: string) => `${prefix}_${randomBytes(9).toString('base64url')}`;

export interface SignalLink {
  send(message: ResponseMessage): void;
  close(): void;
}

/** A microphone someone published, and the copies of it on its way to every listener. */
interface Published {
  info: TrackInfo;
  owner: Participant;
  /** Listener identity → the track that feeds that listener's connection. */
  sinks: Map<string, MediaStreamTrack>;
}

/** A listener's copy waiting for a media section of its own on the listener's connection. */
interface Waiting {
  trackSid: string;
  ownerSid: string;
  sink: MediaStreamTrack;
}

class Participant {
  readonly sid = newSid('PA');
  readonly joinedAt = Date.now();
  version = 1;
  readonly pc: RTCPeerConnection;
  /** Tracks announced by addTrack whose media has not arrived yet, by the client's track id. */
  readonly pending = new Map<string, TrackInfo>();
  readonly published = new Map<string, Published>();
  readonly waiting: Waiting[] = [];
  /** Media section → track sid of what we send there; every answer carries it. */
  readonly midToTrackId: Record<string, string> = {};
  readonly placed = new Set<RTCRtpTransceiver>();
  private offers: Promise<void> = Promise.resolve();
  closed = false;
  /**
   * Muted by the host: nothing of theirs is forwarded, whatever their client says, for as long as
   * this connection lives (coming back takes a new token, which the service hands out unmuted).
   */
  heldMuted = false;

  constructor(
    readonly room: VoiceRoom,
    readonly claims: VoiceClaims,
    readonly link: SignalLink,
    host: string,
  ) {
    this.pc = newPeerConnection(host);
    this.pc.ontrack = (event) => this.room.mediaArrived(this, event.transceiver);
  }

  get identity(): string {
    return this.claims.identity;
  }

  info(state = ParticipantInfo_State.ACTIVE): ParticipantInfo {
    return new ParticipantInfo({
      sid: this.sid,
      identity: this.identity,
      name: this.claims.name,
      state,
      tracks: [...this.published.values()].map((p) => p.info),
      joinedAt: BigInt(Math.floor(this.joinedAt / 1000)),
      joinedAtMs: BigInt(this.joinedAt),
      version: this.version,
      isPublisher: this.published.size > 0,
      permission: new ParticipantPermission({ canPublish: true, canSubscribe: true, canPublishData: true }),
    });
  }

  /** Offers are answered one at a time, in the order they came. */
  offer(desc: SessionDescription): void {
    this.offers = this.offers
      .then(async () => {
        if (this.closed) return;
        const sdp = await answerOffer(this.pc, desc.sdp, () => this.placeWaiting());
        if (this.closed) return;
        this.link.send({
          case: 'answer',
          value: new SessionDescription({
            type: 'answer',
            sdp,
            id: desc.id,
            midToTrackId: { ...this.midToTrackId },
          }),
        });
      })
      .catch((err) => {
        console.error('[voice] answering an offer failed:', err);
        this.room.remove(this, DisconnectReason.STATE_MISMATCH);
      });
  }

  /** Puts waiting copies on the listener's free receive-only sections of the offer just applied. */
  private placeWaiting(): void {
    for (const t of this.pc.getTransceivers()) {
      if (this.waiting.length === 0) return;
      if (t.kind !== 'audio' || t.mid === null || this.placed.has(t) || t.stopped) continue;
      if (t.offerDirection !== 'sendonly') continue; // the client sends on it: a microphone
      const w = this.waiting.shift()!;
      this.placed.add(t);
      t.setDirection('sendonly');
      t.sender.setStreams([{ id: `${w.ownerSid}|${w.trackSid}` } as never]);
      (t.sender as { trackId: string }).trackId = w.trackSid;
      void t.sender.replaceTrack(w.sink);
      this.midToTrackId[t.mid] = w.trackSid;
    }
  }

  /** A copy of someone's microphone for this listener; the client opens a section for it on request. */
  expect(trackSid: string, ownerSid: string, sink: MediaStreamTrack): void {
    this.waiting.push({ trackSid, ownerSid, sink });
    this.link.send({
      case: 'mediaSectionsRequirement',
      value: new MediaSectionsRequirement({ numAudios: 1, numVideos: 0 }),
    });
  }

  /** Stops sending a copy that has gone (its owner left or was muted for good). */
  drop(trackSid: string): void {
    const i = this.waiting.findIndex((w) => w.trackSid === trackSid);
    if (i >= 0) this.waiting.splice(i, 1);
    for (const t of this.placed) {
      if (t.sender.trackId === trackSid) {
        void t.sender.replaceTrack(null);
        t.setDirection('inactive');
      }
    }
    for (const [mid, sid] of Object.entries(this.midToTrackId))
      if (sid === trackSid) delete this.midToTrackId[mid];
  }
}

export interface Refusal {
  status: number;
  reason: string;
}

export interface RoomHooks {
  /** Why the token's holder may not be in its room's voice now (account, sign-in, room), or null. */
  refusal(claims: VoiceClaims): Refusal | null;
}

export class VoiceRoom {
  readonly sid = newSid('RM');
  readonly participants = new Map<string, Participant>();
  private readonly meter = new SpeakerMeter();
  private lastSpeakers = new Map<string, Participant>();
  private timer: NodeJS.Timeout | null = null;

  constructor(
    readonly name: string,
    private readonly host: string,
    private readonly onEmpty: () => void,
  ) {}

  join(
    claims: VoiceClaims,
    link: SignalLink,
    join: { publisherOffer?: SessionDescription } | null,
  ): Participant {
    // A second connection of the same person replaces the first, as a reload would.
    const before = this.participants.get(claims.identity);
    if (before) this.remove(before, DisconnectReason.DUPLICATE_IDENTITY);
    const p = new Participant(this, claims, link, this.host);
    const others = [...this.participants.values()];
    this.participants.set(p.identity, p);
    link.send({
      case: 'join',
      value: new JoinResponse({
        room: new Room({
          sid: this.sid,
          name: this.name,
          creationTime: BigInt(Math.floor(Date.now() / 1000)),
        }),
        participant: p.info(),
        otherParticipants: others.map((o) => o.info()),
        serverVersion: SERVER_VERSION,
        serverInfo: new ServerInfo({ version: SERVER_VERSION, protocol: PROTOCOL }),
        subscriberPrimary: false,
        iceServers: [],
        pingInterval: 5,
        pingTimeout: 15,
      }),
    });
    if (join?.publisherOffer) p.offer(join.publisherOffer);
    this.broadcast(p, [p.info()]);
    for (const o of others) for (const pub of o.published.values()) this.forward(pub, p);
    this.timer ??= setInterval(() => this.tickSpeakers(), SPEAKER_TICK_MS);
    return p;
  }

  /** One frame from a participant. */
  request(p: Participant, req: SignalRequest): void {
    if (p.closed) return;
    const m = req.message;
    switch (m.case) {
      case 'offer':
        return p.offer(m.value);
      case 'trickle': {
        let init: { candidate?: unknown; sdpMid?: unknown; sdpMLineIndex?: unknown };
        try {
          init = JSON.parse(m.value.candidateInit);
        } catch {
          return;
        }
        if (typeof init?.candidate !== 'string' || init.candidate === '') return;
        p.pc
          .addIceCandidate({
            candidate: init.candidate,
            sdpMid: typeof init.sdpMid === 'string' ? init.sdpMid : undefined,
            sdpMLineIndex: typeof init.sdpMLineIndex === 'number' ? init.sdpMLineIndex : undefined,
          })
          .catch(() => {});
        return;
      }
      case 'addTrack':
        return this.addTrack(p, m.value);
      case 'mute':
        return this.setMuted(p, m.value.sid, m.value.muted, false);
      case 'leave':
        return this.remove(p, DisconnectReason.CLIENT_INITIATED, false);
      case 'ping':
        return p.link.send({ case: 'pong', value: BigInt(Date.now()) });
      case 'pingReq':
        return p.link.send({
          case: 'pongResp',
          value: new Pong({ lastPingTimestamp: m.value.timestamp, timestamp: BigInt(Date.now()) }),
        });
      default:
        // Subscriptions, quality and metadata changes mean nothing for audio-only rooms.
        return;
    }
  }

  private addTrack(p: Participant, req: AddTrackRequest): void {
    const refuse = (why: string) => console.warn(`[voice] addTrack refused for ${p.identity}: ${why}`);
    if (req.type !== TrackType.AUDIO) return refuse('only audio is carried');
    if (!req.cid || req.cid.length > 256) return refuse('no track id');
    if (p.pending.has(req.cid) || p.published.size + p.pending.size >= MAX_TRACKS_PER_PARTICIPANT) {
      return refuse('too many tracks');
    }
    const info = new TrackInfo({
      sid: newSid('TR'),
      type: TrackType.AUDIO,
      name: req.name.slice(0, 128),
      source: req.source,
      muted: req.muted || p.heldMuted,
      mimeType: 'audio/opus',
      disableDtx: req.disableDtx,
      stereo: req.stereo,
      disableRed: true,
      stream: req.stream.slice(0, 128),
    });
    p.pending.set(req.cid, info);
    p.link.send({ case: 'trackPublished', value: new TrackPublishedResponse({ cid: req.cid, track: info }) });
  }

  /** The publisher's media arrived on a section: the announced track it belongs to goes live. */
  mediaArrived(p: Participant, t: RTCRtpTransceiver): void {
    if (p.closed || t.kind !== 'audio') return;
    const cid = t.receiver.remoteTrackId;
    let entry = cid !== undefined ? p.pending.get(cid) : undefined;
    let key = cid;
    if (!entry) [key, entry] = [...p.pending.entries()][0] ?? [undefined, undefined];
    if (!entry || key === undefined) return;
    p.pending.delete(key);
    entry.mid = t.mid ?? '';
    const pub: Published = { info: entry, owner: p, sinks: new Map() };
    p.published.set(entry.sid, pub);
    p.version++;
    const levelId = audioLevelId(t);
    t.receiver.track.onReceiveRtp.subscribe((rtp) => this.relay(pub, rtp, levelId));
    this.broadcast(p, [p.info()]);
    for (const o of this.participants.values()) if (o !== p) this.forward(pub, o);
  }

  /** One packet of a microphone: heard by the others unless its owner or the host muted it. */
  private relay(pub: Published, rtp: RtpPacket, levelId: number | null): void {
    // A muted track's packets stop here: its owner's client may go on sending them.
    if (pub.info.muted || pub.owner.heldMuted || pub.owner.closed) return;
    const level = levelOf(rtp, levelId);
    if (level !== null) this.meter.hear(pub.owner.identity, level, Date.now());
    if (pub.sinks.size === 0) return;
    const raw = rtp.serialize();
    for (const sink of pub.sinks.values()) sink.writeRtp(copyForListener(raw));
  }

  private forward(pub: Published, listener: Participant): void {
    if (pub.sinks.has(listener.identity)) return;
    const sink = newForwardTrack();
    pub.sinks.set(listener.identity, sink);
    listener.expect(pub.info.sid, pub.owner.sid, sink);
  }

  /** Mutes or unmutes a participant's track; `byServer` tells the owner, as the host's mute must. */
  setMuted(p: Participant, trackSid: string, muted: boolean, byServer: boolean): void {
    const pub = p.published.get(trackSid);
    if (!pub) return;
    if (!muted && !byServer && p.heldMuted) {
      // Only a new token lifts the host's mute; the client is told again where it stands.
      p.link.send({ case: 'mute', value: new MuteTrackRequest({ sid: trackSid, muted: true }) });
      return;
    }
    if (pub.info.muted === muted) return;
    pub.info.muted = muted;
    p.version++;
    if (muted) this.meter.forget(p.identity);
    if (byServer) p.link.send({ case: 'mute', value: new MuteTrackRequest({ sid: trackSid, muted }) });
    this.broadcast(p, [p.info()]);
  }

  /** Mutes every track of the identity; answers whether anything was on. */
  muteAll(identity: string): boolean {
    const p = this.participants.get(identity);
    if (!p) return false;
    p.heldMuted = true;
    let any = false;
    for (const pub of p.published.values()) {
      if (!pub.info.muted) any = true;
      this.setMuted(p, pub.info.sid, true, true);
    }
    return any;
  }

  /** Takes a participant out: tells the others, and the participant too when the server decided it. */
  remove(p: Participant, reason: DisconnectReason, tell = true): void {
    if (p.closed) return;
    p.closed = true;
    if (this.participants.get(p.identity) === p) this.participants.delete(p.identity);
    if (tell) {
      p.link.send({
        case: 'leave',
        value: new LeaveRequest({ canReconnect: false, reason, action: LeaveRequest_Action.DISCONNECT }),
      });
    }
    p.link.close();
    void p.pc.close().catch(() => {});
    this.meter.forget(p.identity);
    for (const pub of p.published.values()) {
      for (const o of this.participants.values()) o.drop(pub.info.sid);
      pub.sinks.clear();
    }
    for (const o of this.participants.values()) {
      for (const pub of o.published.values()) pub.sinks.delete(p.identity);
    }
    p.version++;
    const gone = p.info(ParticipantInfo_State.DISCONNECTED);
    gone.disconnectReason = reason;
    this.broadcast(p, [gone]);
    if (this.participants.size === 0) {
      if (this.timer) clearInterval(this.timer);
      this.timer = null;
      this.onEmpty();
    }
  }

  /** Drops anyone who may no longer be here (a removal, ban, sign-out or deletion the room was not told of). */
  prune(hooks: RoomHooks): void {
    for (const p of [...this.participants.values()]) {
      if (hooks.refusal(p.claims) !== null) this.remove(p, DisconnectReason.PARTICIPANT_REMOVED);
    }
  }

  private broadcast(except: Participant, participants: ParticipantInfo[]): void {
    for (const o of this.participants.values()) {
      if (o !== except) o.link.send({ case: 'update', value: new ParticipantUpdate({ participants }) });
    }
  }

  private tickSpeakers(): void {
    const now = Date.now();
    const heard = this.meter
      .speaking(now)
      .map((s) => ({ ...s, p: this.participants.get(s.identity) }))
      .filter((s): s is typeof s & { p: Participant } => s.p !== undefined);
    const before = speakersKey([...this.lastSpeakers.values()]);
    if (speakersKey(heard) === before) return;
    const speakers: SpeakerInfo[] = heard.map(
      (s) => new SpeakerInfo({ sid: s.p.sid, level: Math.pow(10, -s.level / 20), active: true }),
    );
    const now_ = new Set(heard.map((s) => s.p.sid));
    for (const p of this.lastSpeakers.values()) {
      if (!now_.has(p.sid)) speakers.push(new SpeakerInfo({ sid: p.sid, level: 0, active: false }));
    }
    this.lastSpeakers = new Map(heard.map((s) => [s.p.sid, s.p]));
    for (const o of this.participants.values())
      o.link.send({ case: 'speakersChanged', value: new SpeakersChanged({ speakers }) });
  }

  close(): void {
    for (const p of [...this.participants.values()]) this.remove(p, DisconnectReason.SERVER_SHUTDOWN);
  }
}

export type { Participant };
