// What the update feed offers in this run: the feed and its files; tests replace it.
/** How a file goes out: whole, or (for tests of bounded downloads) one byte every `intervalMs` for ever, or
 * an endless fast stream. */
export type Serving = { mode: 'whole' } | { mode: 'trickle'; intervalMs: number } | { mode: 'endless' };

export interface ReleaseFile {
  body: Buffer;
  omitLength: boolean;
  serving: Serving;
}

/** What the update feed offers right now: null is the default feed. Tests replace it. */
export interface Release {
  feed: Record<string, unknown> | null;
  files: Map<string, ReleaseFile>;
}

export const FILE_NAME = /^[A-Za-z0-9._-]{1,128}$/;

export const newRelease = (): Release => ({ feed: null, files: new Map() });
