import { useEffect, useId, useRef } from 'react';
import { createPortal } from 'react-dom';
import { createRoot } from 'react-dom/client';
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
  const titleId = useId();
  const textId = useId();
  const hasCancel = cancelLabel !== null;
  // Escape and the backdrop dismiss; with nothing to cancel, dismissing is confirming.
  const dismiss = hasCancel && onCancel ? onCancel : onConfirm;
  const latest = useRef({ dismiss, onConfirm });
  latest.current = { dismiss, onConfirm };

  useEffect(() => {
    confirmRef.current?.focus({ preventScroll: true });
    return pushOverlayKeys((e) => {
      if (e.key === 'Escape') {
        latest.current.dismiss();
        return true;
      }
      if (e.key === 'Enter' && !e.isComposing) {
        latest.current.onConfirm();
        return true;
      }
      return false;
    });
  }, []);

  return createPortal(
    <div
      className="zeyo-overlay"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) dismiss();
      }}
    >
      <div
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
            <Button variant="ghost" onClick={dismiss}>
              {cancelLabel}
            </Button>
          )}
          <Button ref={confirmRef} danger={destructive} onClick={onConfirm}>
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
