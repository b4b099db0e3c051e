type AudioCtor = new () => AudioContext;

const MIN_GAP_MS = 600;

/** A two-tone chime, at most one per 600 ms; audio trouble never reaches the caller. */
export function createBeeper(
  now: () => number = () => performance.now(),
  makeContext: () => AudioContext | null = defaultContext,
): () => void {
  let last = -Infinity;
  let ctx: AudioContext | null = null;
  return () => {
    const t = now();
    if (t - last < MIN_GAP_MS) return;
    last = t;
    try {
      ctx ??= makeContext();
      if (!ctx) return;
      if (ctx.state === 'suspended') void ctx.resume().catch(() => {});
      tone(ctx, 880, ctx.currentTime);
      tone(ctx, 1320, ctx.currentTime + 0.07);
    } catch {
      // no sound device or a blocked context: the message is still shown
    }
  };
}

function defaultContext(): AudioContext | null {
  const w = window as unknown as { AudioContext?: AudioCtor; webkitAudioContext?: AudioCtor };
  const Ctor = w.AudioContext ?? w.webkitAudioContext;
  return Ctor ? new Ctor() : null;
}

function tone(ctx: AudioContext, freq: number, start: number): void {
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = 'sine';
  osc.frequency.value = freq;
  gain.gain.setValueAtTime(0, start);
  gain.gain.linearRampToValueAtTime(0.08, start + 0.01);
  gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.22);
  osc.connect(gain).connect(ctx.destination);
  osc.start(start);
  osc.stop(start + 0.25);
}

export const playMessageBeep = createBeeper();
