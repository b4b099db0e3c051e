// What differs between the desktop application and a browser tab, as one interface. The implementation
// is chosen once at start (`choosePlatform`); features ask for a service and get null where it does not
// exist, instead of asking which build they run in.
import type { DownloadProgress, LinkedPage, PickerSite, UpdateOffer } from '../shell-wires';
import type { SystemTexts } from './system-names';

export type Unlisten = () => void;

export interface Secrets {
  /** Inside the shell a failure rejects with the shell's text; in a browser storage errors read as none. */
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  delete(key: string): Promise<void>;
}

export interface SignInDoor {
  /** Where the identity provider sends the user back: this page in a browser; null in the shell, which
   * receives the application's own link instead. */
  returnUrl(): string | null;
  /** Opens the provider's page; answers true when this page stays (the shell opens the system browser).
   * `failed` hears why the system could not open it, so the page can offer the address by hand. */
  open(url: string, failed: (reason: string) => void): boolean;
}

export interface DeepLinks {
  /** The links the application was started with. */
  current(): Promise<string[]>;
  /** Links handed over later by a second start. */
  onLinks(handler: (links: string[]) => void): Unlisten;
}

export interface Tray {
  setCloseToTray(enabled: boolean): void;
  autostartEnabled(): Promise<boolean>;
  setAutostart(on: boolean): Promise<void>;
  /** A close has hidden the main window to the tray. */
  onHidden(handler: () => void): Unlisten;
}

export interface Notifier {
  permitted(): Promise<boolean>;
  /** 'granted', 'denied' or 'default'. */
  requestPermission(): Promise<string>;
  notify(title: string, body: string): Promise<void>;
}

/** Why an update could not be downloaded or installed. */
export class UpdaterFailure extends Error {
  readonly reason: 'signature' | 'failed';
  constructor(reason: 'signature' | 'failed', message: string) {
    super(message);
    this.name = 'UpdaterFailure';
    this.reason = reason;
  }
}

export interface Updater {
  check(): Promise<UpdateOffer | null>;
  /** Downloads and verifies the offer; answers the handle of the verified bytes. Rejects with UpdaterFailure. */
  download(rid: number, onProgress: (p: DownloadProgress) => void): Promise<number>;
  /** Hands the verified installer over and says what comes next: `restart` where the application is
   * to restart into the new version, `handedOver` where the system's package installer has it now and
   * the application keeps running. Rejects with UpdaterFailure. */
  install(rid: number, bytesRid: number): Promise<'restart' | 'handedOver'>;
  close(rid: number): Promise<void>;
  restart(): Promise<void>;
}

export interface VkSession {
  status(): Promise<boolean>;
  signOut(): Promise<void>;
  onChange(handler: (signedIn: boolean) => void): Unlisten;
}

export interface MediaPicker {
  open(site: PickerSite): void;
  onPicked(handler: (media: LinkedPage) => void): Unlisten;
}

/** The theme choice as the shell keeps it for its next start. */
export type KeptTheme = 'dark' | 'light' | 'system';

export interface Platform {
  /** What the interface calls this build: the installed application or the web version. */
  readonly build: 'desktop' | 'web';
  serviceOrigin(): string;
  /** The wording of texts that name the operating system, for the system this build runs on. */
  readonly texts: SystemTexts;
  /** The version the user runs; null when the shell will not say. */
  version(): Promise<string | null>;
  setBadge(count: number): void;
  /** Page zoom for the text size; null where the browser's own zoom rules. */
  readonly zoom: ((factor: number) => void) | null;
  /** Tells the shell the chosen theme so its window opens in that colour next time; null in a browser,
   * where the page's own first paint reads the choice. */
  readonly keepTheme: ((theme: KeptTheme) => void) | null;
  /** Asks the shell to draw this page the way videos need (without a GPU it starts drawing more cheaply,
   * and videos play reliably only the other way); null in a browser. */
  readonly prepareVideo: (() => Promise<void>) | null;
  readonly secrets: Secrets;
  readonly signIn: SignInDoor;
  /** Null in a browser, where invitations come in the page address. */
  readonly deepLinks: DeepLinks | null;
  readonly tray: Tray | null;
  readonly notifier: Notifier | null;
  readonly updater: Updater | null;
  /** VK's sign-in lives in the shell's own windows; a browser tab cannot see it. */
  readonly vkSession: VkSession | null;
  /** The shell opens its own VK window; a browser opens `address` in a small named window. */
  openVkLogin(address: string): void;
  readonly mediaPicker: MediaPicker | null;
}
