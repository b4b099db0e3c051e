// The player area's logic without React: applies the room's state to the player, corrects drift on
// a 400 ms tick, turns the viewer's actions into room commands, reports the video's length and starts
// the player and the room when the shared countdown ends. The component only renders what `view`
// holds and passes the player's reports.
import { defineStore, type Store } from '../../kit/store';
import type { PlaybackOp } from '../api';
import type { ServerClock } from '../clock';
import { expectedPosition } from '../derived';
import type { PlayerCommand, PlayerEvent, PlayerHandle } from '../players/types';
import type { TimerHandle, Timers } from '../timers';
import type { Room } from '../types';
import type { PlaybackState } from './records';
import type { OnConflict } from './playback-slice';
import type { CountdownFace } from './countdown';
import { createCountdownRunner } from './countdown-runner';
import { SyncController, type PositionPair } from './sync-controller';
import { TRIM, trimRate } from './trim';

export const CORRECTION_TICK_MS = 400;
export const COUNTDOWN_HOLDOFF_MS = 3000;
export const SEEK_STEP_S = 10;
/** A viewer's seek this close to where the room is says nothing new. */
const SEEK_NOISE_S = 1;
/** A player this close to the end of its video counts as at the end. */
const END_SLACK_S = 0.5;
/** After a countdown start, a video that really began further than this from the room is put on it. */
export const START_CHECK_S = 0.15;
/** How long after a countdown start its first playing report is still checked. */
const START_CHECK_MS = 5000;

export const UNLOCK_NOTICE = 'Нажмите на плеер, чтобы видео пошло со звуком.';
const RIGHT_NAME: Record<PlaybackOp, string> = {
  play: 'паузу и запуск',
  pause: 'паузу и запуск',
  seek: 'перемотку',
};
export const noRightNotice = (op: PlaybackOp): string =>
  `Ведущий не выдал вам право на ${RIGHT_NAME[op]} — видео идёт как у всей комнаты.`;
export const refusedNotice = (why: string): string => `Комната не получила команду: ${why}`;
export const playerErrorNotice = (detail?: string): string =>
  detail ? `Плеер сообщил об ошибке: ${detail}.` : 'Плеер сообщил об ошибке.';

/** A change the host asks of the room; a play or pause carries no play state to contradict. */
export type RoomCommand =
  { op: 'play'; t: number } | { op: 'pause'; t: number } | { op: 'seek'; t: number; playing: boolean };

/** What the host needs of the room. */
export interface HostRoom {
  playback(): PlaybackState | null;
  room(): Room | null;
  /** The shared start (service-clock epoch ms), or null. */
  countdown(): number | null;
  may(op: PlaybackOp): boolean;
  /** Room commands, each answering null or why it failed; `yield` takes a conflict as someone else
   * having started the room first. */
  play(t: number, onConflict?: OnConflict): Promise<string | null>;
  pause(t: number): Promise<string | null>;
  seek(t: number, playing: boolean): Promise<string | null>;
  /** Calls `fn` on every change of the room state; answers the function that stops it. */
  subscribe(fn: () => void): () => void;
}

export interface HostDeps {
  room: HostRoom;
  clock: ServerClock;
  timers: Timers;
  reportDuration(room: Room | null, seconds: number): void;
  controller?: SyncController;
}

export interface Shown {
  t: number;
  playing: boolean;
  duration: number;
}

export interface HostView {
  ready: boolean;
  shown: Shown;
  awaitingUnlock: boolean;
  notice: string | null;
  degraded: boolean;
  countdown: CountdownFace;
}

const fresh = (): Omit<HostView, 'countdown'> => ({
  ready: false,
  shown: { t: 0, playing: false, duration: 0 },
  awaitingUnlock: false,
  notice: null,
  degraded: false,
});

export interface PlayerHostCore {
  view: Store<HostView>;
  /** A new player (new link or VK session): back to loading, nothing sent until it is ready. */
  attach(handle: PlayerHandle | null): void;
  onMessage(ev: PlayerEvent): void;
  command(cmd: RoomCommand): Promise<void>;
  togglePlay(): void;
  /** The viewer clicked the player the browser would not start by itself: start it at the room. */
  unlock(): void;
  seekBy(deltaS: number): void;
  /** Stops every timer and listener; the host is not used again. */
  dispose(): void;
}

export function createPlayerHostCore(deps: HostDeps): PlayerHostCore {
  const { room, clock, timers } = deps;
  const controller = deps.controller ?? new SyncController();
  const view = defineStore<HostView>(() => ({ ...fresh(), countdown: null }));
  const set = (patch: Partial<HostView>) => view.setState(patch);
  let handle: PlayerHandle | null = null;
  /** Grows with every player, so answers meant for an old one are dropped. */
  let generation = 0;
  let last = { t: 0, playing: false, at: 0 };
  let tick: TimerHandle | null = null;
  let applied: { seq: number; epoch: number } | null = null;
  /** Until when the first playing report after a countdown start is checked against the room. */
  let startCheckUntil = 0;
  let disposed = false;
  /** The rate last given to the player, and since when nothing else was sent or done to it. */
  let rate = 1;
  let quietSince = 0;

  const expected = (p: PlaybackState) => expectedPosition(p, clock);

  /** Where the room is, held at the end of the video once that is known. */
  function target(p: PlaybackState): PositionPair {
    const duration = view.getState().shown.duration;
    const t = expected(p);
    return { t: duration > 0 ? Math.min(t, duration) : t, playing: p.is_playing };
  }

  function applyRoomState(): void {
    const p = room.playback();
    if (!p || !handle || !view.getState().ready) return;
    applied = { seq: p.seq, epoch: p.media_epoch ?? 0 };
    const tg = target(p);
    toPlayer({ cmd: 'applystate', t: tg.t, playing: tg.playing });
  }

  /** Every command but a rate ends a trim under way, so a seek or a new state is never played fast. */
  function toPlayer(cmd: PlayerCommand): void {
    if (!handle) return;
    unsettle();
    handle.send(cmd);
  }

  function unsettle(): void {
    quietSince = timers.now();
    setRate(1);
  }

  function setRate(next: number): void {
    if (next === rate || !handle) return;
    rate = next;
    handle.send({ cmd: 'rate', rate: next });
  }

  /** While the room and the player play steadily at the room's pace, nudges the rate (direct player only). */
  function trim(p: PlaybackState, tg: PositionPair, now: number): void {
    const position = handle?.position?.bind(handle);
    if (!position) return;
    const steady =
      tg.playing &&
      last.playing &&
      p.playback_rate === 1 &&
      now >= controller.holdoffUntil &&
      now - quietSince >= TRIM.settleMs;
    setRate(steady ? trimRate(tg.t - position(), rate !== 1, controller.config.softSeekS) : 1);
  }

  /** Where the player is now: its own clock when it has one, else the last report carried forward.
   * Reports come at most every 400 ms, so the bar must not anchor the room on the last one. */
  function positionNow(): number {
    const exact = handle?.position?.();
    if (typeof exact === 'number' && Number.isFinite(exact) && exact >= 0) return exact;
    return last.playing ? last.t + Math.max(0, timers.now() - last.at) / 1000 : last.t;
  }

  function stopTick(): void {
    if (tick !== null) timers.clearInterval(tick);
    tick = null;
  }

  function onTick(): void {
    const p = room.playback();
    const s = view.getState();
    if (!p || !handle || s.awaitingUnlock || last.at === 0) return;
    const now = timers.now();
    const local = {
      playing: last.playing,
      t: last.playing ? last.t + Math.max(0, now - last.at) / 1000 : last.t,
    };
    const tg = target(p);
    const end = s.shown.duration - END_SLACK_S;
    // At the end with the room at or past it: in step, whatever the play states say.
    if (s.shown.duration > 0 && tg.t >= end && local.t >= end) return setRate(1);
    const fix = controller.reconcile(local, tg, now);
    set({ degraded: controller.health === 'degraded' });
    if (fix?.cmd === 'seek') toPlayer({ cmd: 'seek', t: fix.t });
    else if (fix) toPlayer({ cmd: 'applystate', t: fix.t, playing: fix.playing });
    else trim(p, tg, now);
  }

  function onRoomChange(): void {
    if (disposed) return;
    const p = room.playback();
    if (p && view.getState().ready && (p.seq !== applied?.seq || (p.media_epoch ?? 0) !== applied.epoch)) {
      applyRoomState();
    }
    countdown.follow();
  }

  function startTogether(target: number): void {
    controller.noteUserIntent(timers.now(), COUNTDOWN_HOLDOFF_MS);
    const p = room.playback();
    // A start read late (a busy page, a player that opened after the target) begins where the
    // video would be had it started on time; the room is anchored the same way, since the service
    // anchors a command when it arrives, not when the countdown ended.
    const lateS = Math.max(0, clock.serverNow() - target) / 1000;
    const from = p ? expected(p) : view.getState().shown.t;
    // A busy computer's player can take a few hundred ms to really start; its first playing report says.
    startCheckUntil = timers.now() + START_CHECK_MS;
    if (handle && view.getState().ready) {
      // A seek, not `applystate`: players let that one pass when it is off by under a second.
      if (lateS > 0 && !p?.is_playing) toPlayer({ cmd: 'seek', t: from + lateS });
      toPlayer({ cmd: 'play' });
    }
    // Everyone who may start the room asks; the first wins and the others' conflicts mean just that.
    // Without anyone able to, the players go back to the paused room once the holdoff ends.
    if (!room.may('play') || p?.is_playing) return;
    const g = generation;
    void room.play(from + lateS, 'yield').then((why) => {
      if (why && g === generation && !disposed) set({ notice: refusedNotice(why) });
    });
  }

  function send(cmd: RoomCommand): Promise<string | null> {
    if (cmd.op === 'play') return room.play(cmd.t);
    if (cmd.op === 'pause') return room.pause(cmd.t);
    return room.seek(cmd.t, cmd.playing);
  }

  async function command(cmd: RoomCommand): Promise<void> {
    const g = generation;
    controller.noteUserIntent(timers.now());
    unsettle();
    if (!room.may(cmd.op)) {
      set({ notice: noRightNotice(cmd.op) });
      applyRoomState();
      return;
    }
    const why = await send(cmd);
    if (!why || g !== generation || disposed) return;
    set({ notice: refusedNotice(why) });
    applyRoomState();
  }

  function report(ev: PlayerEvent): void {
    const duration = ev.duration > 0 ? ev.duration : 0;
    set({ shown: { t: ev.t, playing: ev.playing, duration } });
    last = { t: ev.t, playing: ev.playing, at: timers.now() };
    if (duration > 0) deps.reportDuration(room.room(), duration);
    if (ev.playing && view.getState().awaitingUnlock) set({ awaitingUnlock: false });
    // A state report comes from a video that moves, so it tells where the start really landed.
    if (ev.type === 'state' && ev.playing && startCheckUntil > 0) checkStart();
  }

  /** Puts a video that began late (or early) after the countdown on the room, once, without waiting
   * for the correction tick, which holds off for a while after a start. */
  function checkStart(): void {
    if (timers.now() > startCheckUntil) {
      startCheckUntil = 0;
      return;
    }
    const p = room.playback();
    if (!p?.is_playing) return; // the room has not taken the start yet: the next report asks again
    startCheckUntil = 0;
    const want = target(p).t;
    if (Math.abs(want - positionNow()) > START_CHECK_S) toPlayer({ cmd: 'seek', t: want });
  }

  function viewerActed(ev: PlayerEvent): void {
    const p = room.playback();
    if (ev.name === 'seeked') {
      if (!p || Math.abs(ev.t - expected(p)) > SEEK_NOISE_S)
        void command({ op: 'seek', t: ev.t, playing: ev.playing });
    } else if (ev.name === 'play' || ev.name === 'pause') {
      if (!p || p.is_playing !== ev.playing) void command({ op: ev.playing ? 'play' : 'pause', t: ev.t });
    }
  }

  const countdown = createCountdownRunner({
    target: () => room.countdown(),
    clock,
    timers,
    show: (face) => set({ countdown: face }),
    start: startTogether,
  });
  const unsubscribe = room.subscribe(onRoomChange);
  countdown.follow();

  return {
    view,

    attach(next) {
      generation += 1;
      handle = next;
      stopTick();
      controller.reset();
      last = { t: 0, playing: false, at: 0 };
      applied = null;
      rate = 1;
      quietSince = timers.now();
      set(fresh());
    },

    onMessage(ev) {
      if (disposed || !handle) return;
      if (ev.type === 'state' || ev.name === 'play' || ev.name === 'pause' || ev.name === 'seeked')
        report(ev);
      if (ev.type === 'event' && ev.origin === 'user') {
        unsettle();
        viewerActed(ev);
      }
      switch (ev.name) {
        case 'bridge_ready':
          if (view.getState().ready) break;
          set({ ready: true });
          applyRoomState();
          tick = timers.setInterval(onTick, CORRECTION_TICK_MS);
          break;
        case 'unlock_required':
          set({ awaitingUnlock: true, notice: UNLOCK_NOTICE });
          break;
        case 'bridge_error':
        case 'provider_error':
          set({ notice: playerErrorNotice(ev.detail) });
          break;
      }
    },

    command,

    togglePlay() {
      const { shown } = view.getState();
      const t = positionNow();
      void command({ op: shown.playing ? 'pause' : 'play', t });
    },

    unlock() {
      if (!handle || !view.getState().ready) return;
      const p = room.playback();
      if (!p) return toPlayer({ cmd: 'play' });
      const tg = target(p);
      // Sent inside the click, so the browser lets this start count as the viewer's.
      toPlayer({ cmd: 'applystate', t: tg.t, playing: tg.playing });
    },

    seekBy(deltaS) {
      const { shown } = view.getState();
      let t = Math.max(0, positionNow() + deltaS);
      // Never past the end: a room anchored there would only keep ending.
      if (shown.duration > 0) t = Math.min(t, shown.duration);
      void command({ op: 'seek', t, playing: shown.playing });
    },

    dispose() {
      disposed = true;
      generation += 1;
      handle = null;
      stopTick();
      countdown.dispose();
      unsubscribe();
    },
  };
}
