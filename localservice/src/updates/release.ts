import type { AppContext } from '../context.ts';

/** What the update feed offers right now: null is the default feed. Tests replace it. */
export interface Release {
  feed: Record<string, unknown> | null;
  files: Map<string, { body: Buffer; omitLength: boolean }>;
}

export const FILE_NAME = /^[A-Za-z0-9._-]{1,128}$/;

const perService = new WeakMap<AppContext, Release>();

export function releaseOf(ctx: AppContext): Release {
  let release = perService.get(ctx);
  if (!release) perService.set(ctx, (release = { feed: null, files: new Map() }));
  return release;
}
