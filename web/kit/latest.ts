// Orders writes of one field that come both as answers to requests and as channel announcements:
// an answer counts only when nothing asked for later, and no announcement, was written before it.
export interface Latest {
  /** Taken when a request is sent. */
  ticket(): number;
  /** An announcement arrived: it is newer than every request sent so far. */
  announce(): void;
  /** The answer to the request with this ticket arrived: true when it may be written. */
  accept(ticket: number): boolean;
}

export function createLatest(): Latest {
  let issued = 0;
  let written = 0;
  return {
    ticket: () => ++issued,
    announce: () => {
      written = ++issued;
    },
    accept: (ticket) => {
      if (ticket <= written) return false;
      written = ticket;
      return true;
    },
  };
}
