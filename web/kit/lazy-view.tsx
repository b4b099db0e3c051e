import { useEffect, useReducer, useState, type ComponentType } from 'react';
import { Button } from './button';
import { Spinner } from './spinner';

/** How long a view's code may take before the view says it did not come. */
export const LAZY_VIEW_TIMEOUT_MS = 8000;

const LOAD_FAILED = 'Не удалось загрузить этот экран.';

type Attempt = 'loading' | 'failed';

/**
 * A view whose code is fetched and parsed the first time it is drawn, with a spinner meanwhile: what only
 * a later screen needs stays out of the bundle the start parses before its first paint. A load that fails,
 * or does not settle within a few seconds, shows «Повторить», which asks for the module again: a failed or
 * stuck attempt is never kept as the answer. A late arrival of an earlier attempt is still taken.
 */
export function lazyView<P extends object>(
  load: () => Promise<ComponentType<P>>,
  timeoutMs = LAZY_VIEW_TIMEOUT_MS,
): ComponentType<P> {
  let view: ComponentType<P> | null = null;
  let running: Promise<void> | null = null;
  const arrived = new Set<() => void>();

  // One attempt at a time for every copy of the view; each copy times it on its own.
  function attempt(): Promise<void> {
    if (running) return running;
    let asked: Promise<ComponentType<P>>;
    try {
      asked = load();
    } catch (e) {
      asked = Promise.reject(e);
    }
    const p = asked.then(
      (v) => {
        view = v;
        arrived.forEach((f) => f());
      },
      (e: unknown) => {
        console.error('view load failed', e);
        throw e;
      },
    );
    running = p;
    // A retry may have started a newer attempt meanwhile; only this one's own slot is freed.
    p.catch(() => {}).finally(() => {
      if (running === p) running = null;
    });
    return p;
  }

  function LazyView(props: P) {
    const [, arrivedNow] = useReducer((n: number) => n + 1, 0);
    const [state, setState] = useState<Attempt>('loading');
    const [tries, setTries] = useState(0);

    useEffect(() => {
      arrived.add(arrivedNow);
      if (view) arrivedNow();
      return () => void arrived.delete(arrivedNow);
    }, []);

    useEffect(() => {
      if (view) return;
      let live = true;
      setState('loading');
      const timer = setTimeout(() => live && setState('failed'), timeoutMs);
      attempt().catch(() => live && setState('failed'));
      return () => {
        live = false;
        clearTimeout(timer);
      };
    }, [tries]);

    if (view) {
      const View = view;
      return <View {...props} />;
    }
    if (state === 'failed') {
      return (
        <div className="zeyo-empty" role="alert">
          <p className="zeyo-empty__text">{LOAD_FAILED}</p>
          <div className="zeyo-empty__action">
            <Button
              icon="refresh"
              onClick={() => {
                // A stuck attempt is let go, so the retry really asks again.
                running = null;
                setTries((n) => n + 1);
              }}
            >
              Повторить
            </Button>
          </div>
        </div>
      );
    }
    return (
      <div style={{ display: 'grid', placeItems: 'center', minHeight: 160 }}>
        <Spinner size={26} />
      </div>
    );
  }
  return LazyView;
}
