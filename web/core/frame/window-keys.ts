import { SECTIONS } from '../navigation/pages';
import { chooseSection, goBack } from './frame-actions';
import { FrameUi } from './frame-ui';

const NON_TEXT_INPUTS = new Set([
  'button',
  'checkbox',
  'color',
  'file',
  'image',
  'radio',
  'range',
  'reset',
  'submit',
]);

export function inTextField(el: Element | null): boolean {
  if (!el) return false;
  if (el instanceof HTMLTextAreaElement) return true;
  if (el instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(el.type);
  return el instanceof HTMLElement && el.isContentEditable;
}

function onKeyDown(e: KeyboardEvent): void {
  if (e.defaultPrevented) return;
  if ((e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey) {
    const n = /^Digit([1-6])$/.exec(e.code)?.[1] ?? (/^[1-6]$/.test(e.key) ? e.key : null);
    if (n) {
      e.preventDefault();
      chooseSection(SECTIONS[Number(n) - 1].id);
    }
    return;
  }
  if (e.key === 'Escape' && FrameUi.getState().sidebarOpen) {
    FrameUi.setState({ sidebarOpen: false });
    e.preventDefault();
    return;
  }
  const back =
    (e.key === 'Escape' && !e.altKey && !e.ctrlKey && !e.metaKey && !inTextField(document.activeElement)) ||
    (e.key === 'ArrowLeft' && e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey);
  if (back && goBack()) e.preventDefault();
}

/** Section shortcuts and the back keys, for as long as the frame is shown. */
export function installWindowKeys(): () => void {
  window.addEventListener('keydown', onKeyDown);
  return () => window.removeEventListener('keydown', onKeyDown);
}
