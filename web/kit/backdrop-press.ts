// A press on a dialog's dimmed backdrop closes it, but only a press the viewer made at the dialog: one that
// started on the backdrop after the dialog was on screen. On a busy computer a dialog can take a moment to
// appear, and a second click made meanwhile must not land on it half-open and close it again; nor does a
// drag that began inside the dialog (selecting its text) close it when it ends outside.
import { useEffect, useRef, type MouseEvent as ReactMouseEvent } from 'react';

export interface BackdropPress {
  onMouseDown(e: ReactMouseEvent<HTMLElement>): void;
  onMouseUp(e: ReactMouseEvent<HTMLElement>): void;
  onClick(e: ReactMouseEvent<HTMLElement>): void;
}

/** Event stamps on the page clock (`performance.now`); older engines give epoch milliseconds instead. */
const onPageClock = (stamp: number) => stamp > 0 && stamp < 1e12;

export function useBackdropPress(onDismiss: () => void): BackdropPress {
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;
  /** When the dialog was first drawn (null until then). */
  const shownAt = useRef<number | null>(null);
  const armed = useRef(false);

  useEffect(() => {
    // The second frame after mounting starts once the frame holding the dialog has been drawn.
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => {
        shownAt.current = performance.now();
      });
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, []);

  return {
    onMouseDown(e) {
      const shown = shownAt.current;
      // The stamp tells when the press really happened, also when a busy page hands it over late.
      const stamp = e.nativeEvent.timeStamp;
      armed.current =
        e.target === e.currentTarget && shown !== null && (!onPageClock(stamp) || stamp >= shown);
    },
    onMouseUp(e) {
      // Released over the dialog, a press that began on the backdrop was not meant for it.
      if (e.target !== e.currentTarget) armed.current = false;
    },
    onClick(e) {
      const counts = armed.current && e.target === e.currentTarget;
      armed.current = false;
      if (counts) dismiss.current();
    },
  };
}
