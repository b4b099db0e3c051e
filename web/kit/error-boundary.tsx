import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Button } from './button';
import './error-boundary.css';

export const PAGE_BROKEN = 'Страница сломалась. Перезагрузите её — всё сохранённое останется на месте.';

interface Props {
  children: ReactNode;
  /** How the page starts again; the real reload unless a test watches it. */
  reload?: () => void;
}

/** The last guard of a page root: a throw while rendering shows a short sentence and a way back instead of an
 * empty window. */
export class ErrorBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('page root', error, info.componentStack);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    const reload = this.props.reload ?? (() => window.location.reload());
    return (
      <div className="zeyo-broken" role="alert">
        <p className="zeyo-broken__text">{PAGE_BROKEN}</p>
        <Button onClick={reload}>Перезагрузить</Button>
      </div>
    );
  }
}
