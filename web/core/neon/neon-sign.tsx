import { useEffect, useId, useRef, useState } from 'react';
import { NeonDriver } from './driver';
import { LAYERS, TONES, TUBE_STATES, brightness, litShare, type Tone, type TubeState } from './tubes';
import './neon.css';

export interface NeonSignProps {
  lines: readonly (readonly string[])[];
  tones?: readonly Tone[];
  label: string;
  className?: string;
}

const FONT_SIZE = 64;
const LINE_HEIGHT = 80;
const SLANT_DEG = 9;
const PAD = 18;
const TAN = Math.tan((SLANT_DEG * Math.PI) / 180);

interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Rough box used until the drawing can be measured. */
function guessBox(lines: readonly (readonly string[])[]): Box {
  const longest = Math.max(1, ...lines.map((l) => l.join(' ').length));
  return {
    x: 0,
    y: -FONT_SIZE * 0.75,
    w: longest * FONT_SIZE * 0.56,
    h: LINE_HEIGHT * (lines.length - 1) + FONT_SIZE,
  };
}

function viewBoxOf(b: Box): string {
  // skewX(-9°) moves a point left by tan·y, so the box grows by tan·height to the left of its top edge.
  const x = b.x - TAN * (b.y + b.h) - PAD;
  const w = b.w + TAN * b.h + 2 * PAD;
  return [x, b.y - PAD, w, b.h + 2 * PAD].map((n) => n.toFixed(1)).join(' ');
}

const prefersReducedMotion = () =>
  typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;

export function NeonSign({ lines, tones = [], label, className }: NeonSignProps) {
  const uid = useId().replace(/:/g, '');
  const rootRef = useRef<HTMLDivElement>(null);
  const coreRef = useRef<SVGGElement>(null);
  const [box, setBox] = useState<Box>(() => guessBox(lines));

  const tubeCount = lines.reduce((n, l) => n + l.length, 0);
  const key = lines.map((l) => l.join(' ')).join('\n') + '|' + tones.join();

  // Fit the view box to the drawn letters, again once fonts arrive and after late layout.
  useEffect(() => {
    let alive = true;
    const fit = () => {
      const g = coreRef.current;
      if (!alive || !g || typeof g.getBBox !== 'function') return;
      try {
        const b = g.getBBox();
        if (b.width > 0 && b.height > 0) setBox({ x: b.x, y: b.y, w: b.width, h: b.height });
      } catch {
        // not rendered yet (hidden): the guess stays until the next fit
      }
    };
    fit();
    document.fonts?.ready.then(fit).catch(() => {});
    const t1 = setTimeout(fit, 250);
    const t2 = setTimeout(fit, 900);
    return () => {
      alive = false;
      clearTimeout(t1);
      clearTimeout(t2);
    };
  }, [key]);

  useEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    const spans = Array.from({ length: tubeCount }, (_, t) =>
      Array.from(root.querySelectorAll<SVGTSpanElement>(`[data-tube="${t}"]`)),
    );
    const levels = new Array<number>(tubeCount).fill(0);
    const room = root.closest<HTMLElement>('[data-neon-room]');
    const apply = (tube: number, state: TubeState) => {
      const { level, ms, easing } = TUBE_STATES[state];
      levels[tube] = level;
      const op = brightness(level);
      for (const span of spans[tube]) {
        const value = op[span.dataset.layer as keyof typeof op].toFixed(3);
        span.style.transition = `fill-opacity ${ms}ms ${easing}, stroke-opacity ${ms}ms ${easing}`;
        span.style.fillOpacity = value;
        span.style.strokeOpacity = value;
      }
      const lit = litShare(levels).toFixed(3);
      root.style.setProperty('--lit', lit);
      room?.style.setProperty('--lit', lit);
    };
    // In sight: on screen, the window shown, and not under a cover that makes the page inert (the splash).
    const sight = { inView: true, uncovered: !root.closest('[inert]') };
    const visible = () => sight.inView && sight.uncovered && document.visibilityState !== 'hidden';
    const driver = new NeonDriver(tubeCount, apply);
    driver.start(prefersReducedMotion(), visible());
    const update = () => driver.setVisible(visible());
    document.addEventListener('visibilitychange', update);
    const view =
      typeof IntersectionObserver === 'function'
        ? new IntersectionObserver((entries) => {
            sight.inView = entries.some((e) => e.isIntersecting);
            update();
          })
        : null;
    view?.observe(root);
    const cover = new MutationObserver(() => {
      sight.uncovered = !root.closest('[inert]');
      update();
    });
    cover.observe(document.body, { attributes: true, attributeFilter: ['inert'], subtree: true });
    return () => {
      driver.stop();
      document.removeEventListener('visibilitychange', update);
      view?.disconnect();
      cover.disconnect();
    };
  }, [key, tubeCount]);

  const off = brightness(0);
  let tube = 0;
  const tubeOf = lines.map((line) => line.map(() => tube++));
  // One blur filter per layer, its region the letters plus the reach of the stroke and three deviations
  // (where a Gaussian has faded out): a loose region costs a backing store of that size for every layer.
  const filters = LAYERS.filter((l) => l.blur > 0).map((l) => {
    const reach = l.stroke / 2 + 3 * l.blur + 1;
    return { id: `${uid}-blur-${l.name}`, layer: l.name, blur: l.blur, reach };
  });

  return (
    <div
      ref={rootRef}
      className={['neon-sign', className].filter(Boolean).join(' ')}
      role="img"
      aria-label={label}
      style={{ ['--lit' as string]: 0 }}
    >
      <svg className="neon-sign__svg" viewBox={viewBoxOf(box)} aria-hidden="true" focusable="false">
        <defs>
          {filters.map((f) => (
            <filter
              key={f.id}
              id={f.id}
              filterUnits="userSpaceOnUse"
              x={(box.x - f.reach).toFixed(1)}
              y={(box.y - f.reach).toFixed(1)}
              width={(box.w + 2 * f.reach).toFixed(1)}
              height={(box.h + 2 * f.reach).toFixed(1)}
            >
              <feGaussianBlur stdDeviation={f.blur} />
            </filter>
          ))}
        </defs>
        <g transform={`skewX(${-SLANT_DEG})`}>
          {LAYERS.map((layer) => (
            <g
              key={layer.name}
              ref={layer.name === 'core' ? coreRef : undefined}
              className={`neon-sign__layer neon-sign__layer--${layer.name}`}
              strokeWidth={layer.stroke}
              filter={layer.blur > 0 ? `url(#${uid}-blur-${layer.name})` : undefined}
              style={layer.additive ? { mixBlendMode: 'plus-lighter' } : undefined}
            >
              {lines.map((line, i) => {
                const color = TONES[tones[i] ?? 'pink'][layer.name];
                return (
                  <text
                    key={i}
                    x={0}
                    y={LINE_HEIGHT * i}
                    fill={color}
                    stroke={layer.stroke > 0 ? color : 'none'}
                  >
                    {line.map((word, j) => (
                      <tspan
                        key={j}
                        data-tube={tubeOf[i][j]}
                        data-layer={layer.name}
                        style={{ fillOpacity: off[layer.name], strokeOpacity: off[layer.name] }}
                      >
                        {j > 0 ? ' ' : ''}
                        {word}
                      </tspan>
                    ))}
                  </text>
                );
              })}
            </g>
          ))}
        </g>
      </svg>
    </div>
  );
}
