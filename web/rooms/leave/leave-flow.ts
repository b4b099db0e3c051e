// Leaving a room: when the room watched a known film, ask the service whether to ask the user if
// they watched it, never holding them in the room more than 2.5 s for that; then leave, run what was
// waiting for the leave, and look for the evening's card.
import { defineStore, type Store } from '../../kit/store';
import type { WatchVerdict } from './records';

export const VERDICT_WAIT_MS = 2500;
/** A "watched" verdict shows for this long and then leaves by itself. */
export const WATCHED_SHOWN_MS = 1600;

export interface WatchQuestion {
  verdict: WatchVerdict & { verdict: 'ask' | 'watched' };
  after?: () => void;
}

export interface WatchVerdictState {
  question: WatchQuestion | null;
  checking: boolean;
  /** The leave flow, running `after` once the room is left. */
  leaveFlow(after?: () => void): Promise<void>;
  /** The user's answer to the question: true, false, or null for none. */
  answer(watched: boolean | null): void;
}

export interface LeaveFlowDeps {
  /** The room held now and whether its current film is known. */
  held(): { code: string; hasFilm: boolean } | null;
  verdict(code: string): Promise<WatchVerdict>;
  leave(): Promise<unknown>;
  record(filmId: string, watched: boolean): void;
  lookForEvening(): void;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const asked = (v: WatchVerdict | null): v is WatchQuestion['verdict'] =>
  v?.verdict === 'ask' || v?.verdict === 'watched';

export function createWatchVerdictStore(deps: LeaveFlowDeps): Store<WatchVerdictState> {
  let selfAnswer: unknown = null;

  /** The verdict, or null on a failure or once the wait is over. */
  function verdictWithin(code: string): Promise<WatchVerdict | null> {
    return new Promise((resolve) => {
      const giveUp = deps.setTimeout(() => resolve(null), VERDICT_WAIT_MS);
      const done = (v: WatchVerdict | null) => {
        deps.clearTimeout(giveUp);
        resolve(v);
      };
      deps.verdict(code).then(done, () => done(null));
    });
  }

  return defineStore<WatchVerdictState>((set, get) => {
    async function leaveNow(after?: () => void): Promise<void> {
      await deps.leave();
      after?.();
      deps.lookForEvening();
    }

    return {
      question: null,
      checking: false,

      async leaveFlow(after) {
        // The question is already up: its answer decides.
        if (get().question) return;
        const room = deps.held();
        if (!room || !room.hasFilm || get().checking) return leaveNow(after);
        set({ checking: true });
        const verdict = await verdictWithin(room.code);
        set({ checking: false });
        if (deps.held()?.code !== room.code) return;
        if (!asked(verdict)) return leaveNow(after);
        set({ question: { verdict, after } });
        if (verdict.verdict === 'watched') {
          selfAnswer = deps.setTimeout(() => get().answer(null), WATCHED_SHOWN_MS);
        }
      },

      answer(watched) {
        const q = get().question;
        if (!q) return;
        deps.clearTimeout(selfAnswer);
        selfAnswer = null;
        if (watched !== null && q.verdict.film) deps.record(q.verdict.film.id, watched);
        set({ question: null });
        void leaveNow(q.after);
      },
    };
  });
}
