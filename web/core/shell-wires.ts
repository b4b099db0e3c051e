// Every command the page sends to the desktop shell and every event it hears from it: argument and
// answer types for the compiler, and a reader for each answer and payload, so nothing the shell sends
// reaches a screen unchecked.

export interface UpdateOffer {
  /** The shell's handle for the offered update. */
  rid: number;
  version: string;
  /** Release notes; null when the feed has none. */
  body: string | null;
}

export type DownloadProgress =
  | { event: 'Started'; contentLength: number | null }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

export interface LinkedPage {
  url: string;
  title: string;
}

export type PickerSite = 'vk' | 'rutube';

/** Command → its arguments (`void`: none) and the answer after reading. */
export interface ShellCommands {
  app_version: { args: void; answer: string | null };
  secure_get: { args: { key: string }; answer: string | null };
  secure_set: { args: { key: string; value: string }; answer: void };
  secure_delete: { args: { key: string }; answer: void };
  set_close_to_tray: { args: { enabled: boolean }; answer: void };
  set_first_paint_theme: { args: { theme: 'dark' | 'light' | 'system' }; answer: void };
  prepare_video_drawing: { args: void; answer: void };
  autostart_enable: { args: void; answer: void };
  autostart_disable: { args: void; answer: void };
  autostart_is_enabled: { args: void; answer: boolean };
  deep_link_get_current: { args: void; answer: string[] };
  notification_is_permission_granted: { args: void; answer: boolean };
  notification_request_permission: { args: void; answer: string };
  notification_notify: { args: { title: string; body?: string }; answer: void };
  window_set_badge_count: { args: { count: number }; answer: void };
  webview_set_zoom: { args: { value: number }; answer: void };
  opener_open_url: { args: { url: string }; answer: void };
  process_restart: { args: void; answer: void };
  updater_check: { args: void; answer: UpdateOffer | null };
  updater_download: { args: { rid: number; channel: string }; answer: number };
  updater_install: { args: { rid: number; bytesRid: number }; answer: InstallAnswer };
  updater_close: { args: { rid: number }; answer: void };
  vk_session_status: { args: void; answer: boolean };
  vk_sign_out: { args: void; answer: void };
  vk_open_login: { args: void; answer: void };
  media_picker_open: { args: { site: PickerSite }; answer: void };
  media_picker_back: { args: void; answer: void };
  media_picker_choose: { args: LinkedPage; answer: void };
  media_picker_close: { args: void; answer: void };
}

export type ShellCommand = keyof ShellCommands;
export type ArgsOf<C extends ShellCommand> = ShellCommands[C]['args'];
export type AnswerOf<C extends ShellCommand> = ShellCommands[C]['answer'];

/** Event → its payload after reading. */
export interface ShellEvents {
  'deep-link://new-url': string[];
  'vk-session-changed': boolean;
  'media-picked': LinkedPage;
  'media-picker-page': LinkedPage;
  'zeyo-hidden-to-tray': void;
  [progress: `updater-progress-${number}`]: DownloadProgress;
}

export type ShellEvent = keyof ShellEvents;

/** An answer the page cannot use at all. */
export class MalformedAnswer extends Error {
  constructor(what: string) {
    super(`The shell answered ${what} in a form the page does not know`);
    this.name = 'MalformedAnswer';
  }
}

type Reader<T> = (raw: unknown) => T;

const ignored: Reader<void> = () => undefined;
const flag: Reader<boolean> = (raw) => raw === true;
const textOrNull: Reader<string | null> = (raw) => (typeof raw === 'string' ? raw : null);
const texts: Reader<string[]> = (raw) =>
  Array.isArray(raw) ? raw.filter((x): x is string => typeof x === 'string') : [];
const count = (raw: unknown): number | null =>
  typeof raw === 'number' && Number.isFinite(raw) && raw >= 0 ? raw : null;

function record(raw: unknown): Record<string, unknown> | null {
  return raw !== null && typeof raw === 'object' && !Array.isArray(raw)
    ? (raw as Record<string, unknown>)
    : null;
}

export function readOffer(raw: unknown): UpdateOffer | null {
  if (raw === null || raw === undefined) return null;
  const r = record(raw);
  if (!r || !Number.isInteger(r.rid) || typeof r.version !== 'string' || !r.version) {
    throw new MalformedAnswer('updater_check');
  }
  return { rid: r.rid as number, version: r.version, body: typeof r.body === 'string' ? r.body : null };
}

/** What the shell did with a verified update: `handedOver` when the system's own installer has it now. */
export interface InstallAnswer {
  handedOver: boolean;
}

const readInstall = (raw: unknown): InstallAnswer => ({ handedOver: record(raw)?.handedOver === true });

function readHandle(raw: unknown): number {
  if (!Number.isInteger(raw)) throw new MalformedAnswer('updater_download');
  return raw as number;
}

/** Malformed progress is dropped (undefined): the bar then simply does not move. */
export function readProgress(raw: unknown): DownloadProgress | undefined {
  const r = record(raw);
  const data = record(r?.data);
  switch (r?.event) {
    case 'Started':
      return { event: 'Started', contentLength: count(data?.contentLength) };
    case 'Progress': {
      const n = count(data?.chunkLength);
      return n === null ? undefined : { event: 'Progress', chunkLength: n };
    }
    case 'Finished':
      return { event: 'Finished' };
    default:
      return undefined;
  }
}

export function readLinkedPage(raw: unknown): LinkedPage {
  const r = record(raw);
  return { url: typeof r?.url === 'string' ? r.url : '', title: typeof r?.title === 'string' ? r.title : '' };
}

export const answerReaders: { [C in ShellCommand]: Reader<AnswerOf<C>> } = {
  app_version: (raw) => (typeof raw === 'string' && raw ? raw : null),
  secure_get: textOrNull,
  secure_set: ignored,
  secure_delete: ignored,
  set_close_to_tray: ignored,
  set_first_paint_theme: ignored,
  prepare_video_drawing: ignored,
  autostart_enable: ignored,
  autostart_disable: ignored,
  autostart_is_enabled: flag,
  deep_link_get_current: texts,
  notification_is_permission_granted: flag,
  notification_request_permission: (raw) => (typeof raw === 'string' ? raw : ''),
  notification_notify: ignored,
  window_set_badge_count: ignored,
  webview_set_zoom: ignored,
  opener_open_url: ignored,
  process_restart: ignored,
  updater_check: readOffer,
  updater_download: readHandle,
  updater_install: readInstall,
  updater_close: ignored,
  vk_session_status: flag,
  vk_sign_out: ignored,
  vk_open_login: ignored,
  media_picker_open: ignored,
  media_picker_back: ignored,
  media_picker_choose: ignored,
  media_picker_close: ignored,
};

/** What an event reader answers for a payload that must be dropped. */
export const DROP: unique symbol = Symbol('drop');

/** Readers of event payloads. */
export function eventReader<E extends ShellEvent>(event: E): (raw: unknown) => ShellEvents[E] | typeof DROP {
  type R = (raw: unknown) => ShellEvents[E] | typeof DROP;
  const orDrop =
    <T>(read: (raw: unknown) => T | undefined) =>
    (raw: unknown) =>
      read(raw) ?? DROP;
  if (event.startsWith('updater-progress-')) return orDrop(readProgress) as R;
  switch (event) {
    case 'deep-link://new-url':
      return orDrop((raw) => (Array.isArray(raw) ? texts(raw) : undefined)) as R;
    case 'vk-session-changed':
      return flag as R;
    case 'media-picked':
      return orDrop((raw) => (typeof record(raw)?.url === 'string' ? readLinkedPage(raw) : undefined)) as R;
    case 'media-picker-page':
      return readLinkedPage as R;
    default:
      return ignored as R;
  }
}
