// The running service's data, settings and sockets, as every route module is handed them.
import type { Settings } from './config.ts';
import type { Db } from './db/index.ts';
import type { FaultBoard } from './fault-board.ts';
import type { SocketHub } from './ws-hub.ts';

/** What every route module gets: the data, the settings and the shared live state. */
export interface AppContext {
  db: Db;
  settings: Settings;
  faults: FaultBoard;
  sockets: SocketHub;
  /** The service's own origin as clients reach it (known once it listens). */
  origin: string;
  now(): Date;
}
