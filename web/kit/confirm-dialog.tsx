import { useEffect, useId, useRef } from 'react';
import { createPortal } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { useBackdropPress } from './backdrop-press';
import { Button } from './button';
import { pushOverlayKeys } from './overlay-keys';

export interface ConfirmOptions {
  title: string;
  text?: string;
  confirmLabel: string;
  /** "Отмена" unless given; null means there is no cancel action (an information dialog). */
  cancelLabel?: string | null;
  destructive?: boolean;
}

export interface ConfirmDialogProps extends ConfirmOptions {
  onConfirm: () => void;
  onCancel?: () => void;
}

export function ConfirmDialog({
  title,
  text,
  confirmLabel,
  cancelLabel = 'Отмена',
  destructive,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const confirmRef = useRef<HTMLButtonElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const dialogRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const textId = useId();
  const hasCancel = cancelLabel !== null;
  // Escape and the backdrop dismiss; with nothing to cancel, dismissing is confirming.
  const dismiss = hasCancel && onCancel ? onCancel : onConfirm;
  const latest = useRef({ dismiss, onConfirm });
  latest.current = { dismiss, onConfirm };
  const backdrop = useBackdropPress(() => latest.current.dismiss());

  // A destructive question starts on the way out, so a quick Enter (or a second one) never destroys.
  const startOnCancel = !!destructive && hasCancel;
  useEffect(() => {
    (startOnCancel ? cancelRef : confirmRef).current?.focus({ preventScroll: true });
    return pushOverlayKeys((e) => {
      if (e.key === 'Escape') {
        latest.current.dismiss();
        return true;
      }
      if (e.key === 'Enter' && !e.isComposing) {
        // Enter presses the focused button; with the focus elsewhere, only a harmless question confirms.
        const focused = document.activeElement;
        if (focused instanceof HTMLButtonElement && dialogRef.current?.contains(focused)) focused.click();
        else if (!startOnCancel) latest.current.onConfirm();
        return true;
      }
      return false;
    });
  }, [startOnCancel]);

  return createPortal(
    <div className="zeyo-overlay" {...backdrop}>
      <div
        ref={dialogRef}
        className="zeyo-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={text ? textId : undefined}
      >
        <h2 className="zeyo-dialog__title" id={titleId}>
          {title}
        </h2>
        {text && (
          <p className="zeyo-dialog__text" id={textId}>
            {text}
          </p>
        )}
        <div className="zeyo-dialog__actions">
          {hasCancel && (
            <Button
              ref={cancelRef}
              variant="ghost"
              className={startOnCancel ? 'zeyo-dialog__first' : undefined}
              onClick={dismiss}
            >
              {cancelLabel}
            </Button>
          )}
          <Button
            ref={confirmRef}
            danger={destructive}
            className={startOnCancel ? undefined : 'zeyo-dialog__first'}
            onClick={onConfirm}
          >
            {confirmLabel}
          </Button>
        </div>
      </div>
    </div>,
    document.body,
  );
}

/** Shows a confirmation outside any screen's tree; resolves true on confirm, false on cancel. */
export function askConfirm(options: ConfirmOptions): Promise<boolean> {
  return new Promise((resolve) => {
    const host = document.createElement('div');
    document.body.appendChild(host);
    const root = createRoot(host);
    const finish = (answer: boolean) => {
      root.unmount();
      host.remove();
      resolve(answer);
    };
    root.render(<ConfirmDialog {...options} onConfirm={() => finish(true)} onCancel={() => finish(false)} />);
  });
}
