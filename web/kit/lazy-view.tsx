import { Suspense, lazy, type ComponentType } from 'react';
import { Spinner } from './spinner';

/**
 * A view whose code is fetched and parsed the first time it is drawn, with a spinner meanwhile: what only
 * a later screen needs stays out of the bundle the start parses before its first paint. The module is
 * asked for once; a failed load reaches the nearest error boundary like any other render error.
 */
export function lazyView<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  const Lazy = lazy(() => load().then((view) => ({ default: view })));
  function LazyView(props: P) {
    return (
      <Suspense
        fallback={
          <div style={{ display: 'grid', placeItems: 'center', minHeight: 160 }}>
            <Spinner size={26} />
          </div>
        }
      >
        <Lazy {...props} />
      </Suspense>
    );
  }
  return LazyView;
}
