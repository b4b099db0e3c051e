// Every interface text that names the operating system, in one place. The product's wording names Windows;
// the Linux shell says "the system" in the same places. A browser keeps the product's wording.
import { bridge } from '../shell';

export type SystemKind = 'windows' | 'linux';

export interface SystemTexts {
  /** The start-with-the-system switch of "Запуск и трей". */
  autostart: string;
  /** The player area when no player of this application can open the room's source. */
  unsupportedSource: string;
  /** The end of the create form's link badge when only a direct player could play the link. */
  noPlayerHere: string;
  /** The voice bar when the system denies the microphone. */
  micDenied: string;
}

const TEXTS: Record<SystemKind, SystemTexts> = {
  windows: {
    autostart: 'Запускать вместе с Windows',
    unsupportedSource: 'Этот источник Windows пока не открывает — смотрите его с телефона.',
    noPlayerHere: ' — на Windows такое видео пока не играет, но на телефоне и Mac комната откроется',
    micDenied: 'Нет доступа к микрофону — разрешите его в параметрах Windows.',
  },
  linux: {
    autostart: 'Запускать вместе с системой',
    unsupportedSource: 'Этот источник в этой системе пока не открывается — смотрите его с телефона.',
    noPlayerHere: ' — в этой системе такое видео пока не играет, но на телефоне и Mac комната откроется',
    micDenied: 'Нет доступа к микрофону — разрешите его в параметрах системы.',
  },
};

/** The system the shell says it runs on; a browser, or a shell that does not say, reads as Windows. */
export function systemKind(): SystemKind {
  return bridge()?.system === 'linux' ? 'linux' : 'windows';
}

export function systemTexts(kind: SystemKind = systemKind()): SystemTexts {
  return TEXTS[kind];
}
