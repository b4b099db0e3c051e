import { useEffect, useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useBackdropPress } from './backdrop-press';
import { IconButton } from './button';
import { pushOverlayKeys } from './overlay-keys';

export interface DialogFrameProps {
  title: string;
  onClose: () => void;
  wide?: boolean;
  footer?: ReactNode;
  children: ReactNode;
}

/** Modal frame over a dimmed backdrop; Escape is taken before any other handler and the backdrop closes. */
export function DialogFrame({ title, onClose, wide, footer, children }: DialogFrameProps) {
  const titleId = useId();
  const close = useRef(onClose);
  close.current = onClose;
  const backdrop = useBackdropPress(() => close.current());

  useEffect(
    () =>
      pushOverlayKeys((e) => {
        if (e.key !== 'Escape') return false;
        close.current();
        return true;
      }),
    [],
  );

  return createPortal(
    <div className="zeyo-overlay" {...backdrop}>
      <div
        className={wide ? 'zeyo-modal zeyo-modal--wide' : 'zeyo-modal'}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
      >
        <div className="zeyo-modal__head">
          <h2 className="zeyo-modal__title" id={titleId}>
            {title}
          </h2>
          <IconButton icon="close" label="Закрыть" onClick={onClose} />
        </div>
        <div className="zeyo-modal__body">{children}</div>
        {footer}
      </div>
    </div>,
    document.body,
  );
}
