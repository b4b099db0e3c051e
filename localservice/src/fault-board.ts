// Fault switches every request and socket upgrade passes: fail, delay or cut on demand.
/** Test-only switches that make chosen paths fail or lag. */
export interface Fault {
  prefix: string;
  status: number | null;
  remaining: number | null;
  delayMs: number;
}

export class FaultBoard {
  private faults: Fault[] = [];

  add(fault: Fault): void {
    this.faults.push(fault);
  }

  clear(): void {
    this.faults = [];
  }

  /** The fault for this path, consuming one of its uses. */
  take(path: string): Fault | null {
    const i = this.faults.findIndex((f) => path.startsWith(f.prefix));
    if (i < 0) return null;
    const fault = this.faults[i];
    if (fault.remaining !== null) {
      fault.remaining -= 1;
      if (fault.remaining <= 0) this.faults.splice(i, 1);
    }
    return fault;
  }
}

/** "meet/" means "/zeyo-api/meet/"; a leading slash is taken as it is. */
export const normalisePrefix = (prefix: string): string =>
  prefix.startsWith('/') ? prefix : `/zeyo-api/${prefix}`;

export const sleep = (ms: number): Promise<void> => new Promise((r) => setTimeout(r, ms));
