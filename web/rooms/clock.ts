// The service's clock as seen from here: every room position is computed on it, so that clients
// whose own clocks disagree still show the same moment of the film.

export interface ClockSample {
  /** Milliseconds to add to the local clock to get the service's. */
  offset: number;
  /** Round trip minus the service's own processing time. */
  rtt: number;
}

const SAMPLES_KEPT = 8;
const MAX_RTT_MS = 10_000;

export class ServerClock {
  private samples: ClockSample[] = [];

  constructor(private readonly localNow: () => number = Date.now) {}

  /** c: sent by us, r: received by the service, s: sent by the service, n: arrived here. */
  addSample(c: number, r: number, s: number, n: number = this.localNow()): void {
    const rtt = n - c - (s - r);
    if (Number.isNaN(rtt) || rtt < 0 || rtt > MAX_RTT_MS) return;
    this.samples.push({ offset: (r - c + (s - n)) / 2, rtt });
    if (this.samples.length > SAMPLES_KEPT) this.samples.shift();
  }

  /** The best kept sample decides: the one with the least round trip, the earlier on a tie. */
  serverNow(): number {
    let best: ClockSample | null = null;
    for (const s of this.samples) if (!best || s.rtt < best.rtt) best = s;
    return this.localNow() + (best?.offset ?? 0);
  }

  reset(): void {
    this.samples = [];
  }
}

export const serverClock = new ServerClock();
