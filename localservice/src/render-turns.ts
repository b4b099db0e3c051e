// Pictures drawn by outside programs (rsvg-convert, ffmpeg) take a core each: a page of twenty
// posters, or six cards asked for at once, must not start twenty converters.

/** Runs tasks at most `limit` at a time, in the order they came. */
export class Turns {
  private running = 0;
  private readonly waiting: (() => void)[] = [];

  constructor(readonly limit: number) {}

  async run<T>(task: () => Promise<T>): Promise<T> {
    if (this.running >= this.limit) await new Promise<void>((resolve) => this.waiting.push(resolve));
    this.running++;
    try {
      return await task();
    } finally {
      this.running--;
      this.waiting.shift()?.();
    }
  }
}

/** Callers asking for the same thing while it is being made share the one making. */
export class InFlight<T> {
  private readonly jobs = new Map<string, Promise<T>>();

  get(key: string, make: () => Promise<T>): Promise<T> {
    let job = this.jobs.get(key);
    if (!job) {
      job = make().finally(() => this.jobs.delete(key));
      this.jobs.set(key, job);
    }
    return job;
  }
}

/** Every drawing by an outside program in this process: two at a time, whatever they draw. */
export const renderers = new Turns(2);
