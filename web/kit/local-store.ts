// Local storage that never throws: private modes, full quotas and disabled storage read as "nothing
// stored" and make writes report false, so no screen breaks over a preference.
export interface SafeStorage {
  read(key: string): string | null;
  /** Like `read`, but undefined when the storage cannot be read at all. */
  lookup(key: string): string | null | undefined;
  write(key: string, value: string): boolean;
  remove(key: string): boolean;
}

function safe(area: () => Storage): SafeStorage {
  return {
    read(key) {
      try {
        return area().getItem(key);
      } catch {
        return null;
      }
    },
    lookup(key) {
      try {
        return area().getItem(key);
      } catch {
        return undefined;
      }
    },
    write(key, value) {
      try {
        area().setItem(key, value);
        return true;
      } catch {
        return false;
      }
    },
    remove(key) {
      try {
        area().removeItem(key);
        return true;
      } catch {
        return false;
      }
    },
  };
}

/** Kept across runs of the page. */
export const localArea: SafeStorage = safe(() => localStorage);
/** Kept only while the tab lives. */
export const tabArea: SafeStorage = safe(() => sessionStorage);

export const readLocal = localArea.read;
export const writeLocal = localArea.write;
export const removeLocal = localArea.remove;
