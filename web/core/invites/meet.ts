// Meeting links: a short id that the service turns into a room code once the user is signed in.

export const MEET_GONE_TEXT = 'Ссылка-встреча недоступна.';
export const MEET_RETRY_TEXT = 'Не удалось открыть встречу по ссылке — пробуем ещё раз…';

export function meetRetryDelay(retries: number): number {
  return Math.min(30_000, 2_000 * 2 ** (retries - 1));
}

export interface MeetDeps {
  /** POST meet/{id}/enter; resolves with the answer or rejects with the request's error. */
  enter(id: string): Promise<{ room_code?: unknown }>;
  isAuthorized(): boolean;
  /** True for an error that means the meeting no longer exists (the service answered 404). */
  isGone(err: unknown): boolean;
  setRoomError(text: string | null): void;
  forgetStoredMeet(): void;
  deliverCode(code: string): void;
  /** Subscribes `attempt` to the triggers (session changes, connectivity returns); answers the unsubscribe. */
  watchTriggers(attempt: () => void): () => void;
}

/** Runs attempts until one succeeds or the meeting is gone; answers a function that stops it. */
export function runMeet(id: string, deps: MeetDeps): () => void {
  let inFlight = false;
  let done = false;
  let retries = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const watch: { stop?: () => void } = {};

  const finish = () => {
    done = true;
    if (timer !== undefined) clearTimeout(timer);
    watch.stop?.();
  };

  const attempt = () => {
    if (done || inFlight || !deps.isAuthorized()) return;
    inFlight = true;
    deps.enter(id).then(
      (answer) => {
        inFlight = false;
        if (done) return;
        const code = typeof answer?.room_code === 'string' ? answer.room_code.toUpperCase() : '';
        finish();
        deps.forgetStoredMeet();
        if (retries > 0) deps.setRoomError(null);
        if (code) deps.deliverCode(code);
      },
      (err: unknown) => {
        inFlight = false;
        if (done) return;
        if (deps.isGone(err)) {
          finish();
          deps.forgetStoredMeet();
          deps.setRoomError(MEET_GONE_TEXT);
          return;
        }
        retries += 1;
        deps.setRoomError(MEET_RETRY_TEXT);
        if (timer !== undefined) clearTimeout(timer);
        timer = setTimeout(attempt, meetRetryDelay(retries));
      },
    );
  };

  watch.stop = deps.watchTriggers(attempt);
  attempt();
  return finish;
}
