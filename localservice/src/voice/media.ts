import {
  MediaStreamTrack,
  RTCPeerConnection,
  RTCRtpCodecParameters,
  RtpPacket,
  deserializeAudioLevelIndication,
  useAudioLevelIndication,
  useSdesMid,
  type RTCRtpTransceiver,
} from 'werift';

// Media of the voice server: one peer connection per participant, Opus only, on loopback.

const AUDIO_LEVEL_URI = 'urn:ietf:params:rtp-hdrext:ssrc-audio-level';
const GATHER_WAIT_MS = 3000;

/**
 * ICE-lite on 127.0.0.1 alone and no STUN server at all: the library's default would reach out to a
 * public one, and every peer of ours is on this machine.
 */
export function newPeerConnection(host: string): RTCPeerConnection {
  return new RTCPeerConnection({
    iceServers: [],
    iceLite: true,
    iceUseIpv6: false,
    iceInterfaceAddresses: { udp4: host },
    iceAdditionalHostAddresses: [host],
    bundlePolicy: 'max-bundle',
    codecs: {
      audio: [
        new RTCRtpCodecParameters({
          mimeType: 'audio/opus',
          clockRate: 48000,
          channels: 2,
          parameters: 'minptime=10;useinbandfec=1',
        }),
      ],
      // Never carried; the client's first offer holds receive-only video sections all the same.
      video: [new RTCRtpCodecParameters({ mimeType: 'video/VP8', clockRate: 90000 })],
    },
    headerExtensions: { audio: [useSdesMid(), useAudioLevelIndication()] },
  });
}

/** Answers a client's offer once our single candidate is in the description. */
export async function answerOffer(pc: RTCPeerConnection, sdp: string, before?: () => void): Promise<string> {
  // The library hands an idle section to the next new one, as an offerer may; an answerer must
  // keep every section where the offer put it.
  for (const t of pc.getTransceivers()) t.usedForSender = true;
  await pc.setRemoteDescription({ type: 'offer', sdp });
  before?.();
  const answer = await pc.createAnswer();
  await pc.setLocalDescription(answer);
  const deadline = Date.now() + GATHER_WAIT_MS;
  while (pc.iceGatheringState !== 'complete' && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 5));
  }
  const local = pc.localDescription;
  if (!local) throw new Error('no local description');
  return keepSectionsOpen(sdp, local.sdp);
}

const mPort = (section: string): string | null => /^m=\S+ (\d+)/.exec(section)?.[1] ?? null;

/**
 * The library answers an idle section with port 0, which rejects it for good (and rejecting the
 * first section breaks the whole bundle). Idle sections the client offered stay open at port 9,
 * so a later answer can start sending on them.
 */
export function keepSectionsOpen(offer: string, answer: string): string {
  const offered = offer.split(/\r?\n(?=m=)/);
  const parts = answer.split(/\r?\n(?=m=)/);
  const eol = answer.includes('\r\n') ? '\r\n' : '\n';
  return parts
    .map((part, i) =>
      i > 0 && mPort(part) === '0' && mPort(offered[i] ?? '') !== '0'
        ? part.replace(/^(m=\S+) 0 /, '$1 9 ')
        : part,
    )
    .join(eol);
}

/** The id the audio level travels under on this transceiver, if it was negotiated. */
export function audioLevelId(t: RTCRtpTransceiver): number | null {
  return t.headerExtensions.find((e) => e.uri === AUDIO_LEVEL_URI)?.id ?? null;
}

/** The packet's audio level in -dBov, or null when it carries none. */
export function levelOf(rtp: RtpPacket, extId: number | null): number | null {
  if (extId === null) return null;
  const ext = rtp.header.extensions.find((e) => e.id === extId);
  if (!ext) return null;
  try {
    return deserializeAudioLevelIndication(ext.payload).level;
  } catch {
    return null;
  }
}

/**
 * A copy of a packet for one listener. Each listener's sender rewrites the header in place, and the
 * publisher's extension ids (its mid above all) mean nothing on the listener's connection.
 */
export function copyForListener(raw: Buffer): RtpPacket {
  const p = RtpPacket.deSerialize(raw);
  p.header.extensions = [];
  p.header.extension = false;
  return p;
}

export const newForwardTrack = (): MediaStreamTrack => new MediaStreamTrack({ kind: 'audio' });
