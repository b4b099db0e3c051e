// The service's player page in a frame: it wraps the providers' embedded players and speaks a small
// message protocol with this page. Only its own frame, from the service's origin, is listened to.
import { useEffect, useRef, type RefObject } from 'react';
import { serviceOrigin } from '../../core/config';
import type { EmbedProvider, PlayerCommand, PlayerEvent, PlayerHandle } from './types';

export const OFFICIAL_PAGE_PATH = '/zeyo-embed/player.html';
/** A detail is shown in the notice line; anything longer than this is not a message a page meant. */
const DETAIL_MAX = 300;

export function officialPageAddress(origin: string, provider: EmbedProvider, src: string): string {
  return `${origin}${OFFICIAL_PAGE_PATH}?provider=${provider}&src=${encodeURIComponent(src)}`;
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

const ORIGINS: readonly PlayerEvent['origin'][] = ['user', 'remote', 'auto'];

/** A number field, or the fallback when the field is not a number at all (NaN and ∞ are numbers, and refused later). */
const numberIn = (o: Record<string, unknown>, key: string): number | undefined =>
  typeof o[key] === 'number' ? (o[key] as number) : undefined;

const textIn = (o: Record<string, unknown>, key: string): string | undefined =>
  typeof o[key] === 'string' ? (o[key] as string) : undefined;

/** The player event a message of the official page carries, or null for anything malformed. Never throws. */
export function readEmbedMessage(data: unknown): PlayerEvent | null {
  try {
    if (!isRecord(data)) return null;
    const e = data.__zeyoEmbed;
    if (!isRecord(e) || (e.type !== 'state' && e.type !== 'event')) return null;
    const t = numberIn(e, 't') ?? numberIn(e, 'currentTime') ?? 0;
    const duration = numberIn(e, 'duration') ?? 0;
    if (!Number.isFinite(t) || t < 0 || !Number.isFinite(duration) || duration < 0) return null;
    const origin = ORIGINS.find((o) => o === e.origin) ?? 'auto';
    const event: PlayerEvent = {
      type: e.type,
      name: textIn(e, 'event') ?? textIn(e, 'name') ?? '',
      origin,
      t,
      playing: e.playing === true,
      duration,
    };
    const detail = textIn(e, 'detail');
    if (detail !== undefined) event.detail = detail.slice(0, DETAIL_MAX);
    return event;
  } catch {
    return null;
  }
}

export interface OfficialPlayerProps {
  provider: EmbedProvider;
  /** The provider's embedded player address. */
  src: string;
  onMessage: (event: PlayerEvent) => void;
  handleRef?: RefObject<PlayerHandle | null>;
  /** The service's origin; the page's own configuration unless a test says otherwise. */
  origin?: string;
}

export function OfficialPlayer({ provider, src, onMessage, handleRef, origin }: OfficialPlayerProps) {
  const pageOrigin = origin ?? serviceOrigin();
  const address = officialPageAddress(pageOrigin, provider, src);
  const frameRef = useRef<HTMLIFrameElement>(null);
  const onMessageRef = useRef(onMessage);
  useEffect(() => {
    onMessageRef.current = onMessage;
  }, [onMessage]);

  useEffect(() => {
    const frame = frameRef.current;
    if (!frame) return;
    const handle: PlayerHandle = {
      send(command: PlayerCommand) {
        frame.contentWindow?.postMessage({ __zeyoCmd: command }, pageOrigin);
      },
    };
    const hear = (msg: MessageEvent) => {
      if (msg.source === null || msg.source !== frame.contentWindow || msg.origin !== pageOrigin) return;
      const event = readEmbedMessage(msg.data);
      if (event) onMessageRef.current(event);
    };
    window.addEventListener('message', hear);
    if (handleRef) handleRef.current = handle;
    return () => {
      window.removeEventListener('message', hear);
      if (handleRef?.current === handle) handleRef.current = null;
    };
  }, [address, pageOrigin, handleRef]);

  return (
    <iframe
      // A new address is a new frame: nothing of the old player's state carries over.
      key={address}
      ref={frameRef}
      className="official-player"
      src={address}
      title="Плеер"
      allow="autoplay; encrypted-media; fullscreen; picture-in-picture"
      allowFullScreen
    />
  );
}
