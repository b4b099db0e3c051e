// Our own drawing of a small cinema hall at night: a panelled back wall waiting for the neon sign,
// string lights, and two rows of seats with three friends seen from behind. The wall glow follows
// `--lit`, which the sign sets on its room.

const SEAT_BACK = 'M0 46 C0 8 6 0 32 0 C58 0 64 8 64 46 Z';

function Seat({ x, y, s = 1 }: { x: number; y: number; s?: number }) {
  return (
    <g transform={`translate(${x} ${y}) scale(${s})`}>
      <path d={SEAT_BACK} fill="url(#ha-seat)" />
      <path d="M6 10 C10 4 18 3 32 3 C46 3 54 4 58 10" fill="none" stroke="url(#ha-rim)" strokeWidth="2" />
    </g>
  );
}

function Friend({
  x,
  y,
  s = 1,
  hair,
  lit = true,
}: {
  x: number;
  y: number;
  s?: number;
  hair: string;
  lit?: boolean;
}) {
  return (
    <g
      className={lit ? 'hero-art__friend hero-art__friend--lit' : 'hero-art__friend'}
      transform={`translate(${x} ${y}) scale(${s})`}
    >
      <path d="M-30 40 C-28 14 -16 6 0 6 C16 6 28 14 30 40 Z" fill="#221433" />
      <circle cx="0" cy="-12" r="16" fill="#261739" />
      <path d={hair} fill="#120a20" />
      <path
        className="hero-art__rim"
        d="M-15 -16 C-12 -27 -4 -30 0 -30 C6 -30 13 -26 15 -17 M-26 24 C-22 12 -12 7 0 7 C12 7 22 12 26 24"
        fill="none"
        stroke="url(#ha-rim)"
        strokeWidth="2.4"
        strokeLinecap="round"
      />
    </g>
  );
}

export function HeroArt({ className, litFigures = 3 }: { className?: string; litFigures?: number }) {
  const bulbs = Array.from({ length: 13 }, (_, i) => 24 + i * 49);
  return (
    <svg
      className={['hero-art', className].filter(Boolean).join(' ')}
      viewBox="0 0 640 420"
      preserveAspectRatio="xMidYMid slice"
      aria-hidden="true"
      focusable="false"
    >
      <defs>
        <linearGradient id="ha-wall" x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#1d1233" />
          <stop offset="0.62" stopColor="#140b26" />
          <stop offset="1" stopColor="#0b0616" />
        </linearGradient>
        <radialGradient id="ha-pink" cx="0.5" cy="0.3" r="0.55">
          <stop offset="0" stopColor="rgb(255 60 190)" stopOpacity="0.55" />
          <stop offset="0.45" stopColor="rgb(150 60 255)" stopOpacity="0.22" />
          <stop offset="1" stopColor="rgb(150 60 255)" stopOpacity="0" />
        </radialGradient>
        <radialGradient id="ha-amber" cx="0.5" cy="0.5" r="0.5">
          <stop offset="0" stopColor="rgb(255 120 40)" stopOpacity="0.4" />
          <stop offset="1" stopColor="rgb(255 120 40)" stopOpacity="0" />
        </radialGradient>
        <linearGradient id="ha-seat" x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#3a1b4f" />
          <stop offset="1" stopColor="#1a0d2a" />
        </linearGradient>
        <linearGradient id="ha-rim" x1="0" y1="0" x2="1" y2="0">
          <stop offset="0" stopColor="rgb(255 130 220)" />
          <stop offset="1" stopColor="rgb(255 180 100)" />
        </linearGradient>
        <linearGradient id="ha-floor" x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#12091f" />
          <stop offset="1" stopColor="#06030c" />
        </linearGradient>
        <radialGradient id="ha-bulb" cx="0.5" cy="0.5" r="0.5">
          <stop offset="0" stopColor="#fff3d6" />
          <stop offset="0.35" stopColor="rgb(255 180 100)" stopOpacity="0.8" />
          <stop offset="1" stopColor="rgb(255 120 40)" stopOpacity="0" />
        </radialGradient>
      </defs>

      <rect width="640" height="420" fill="url(#ha-wall)" />
      {Array.from({ length: 16 }, (_, i) => (
        <rect key={i} x={i * 40 + 2} y="34" width="36" height="250" rx="3" fill="#ffffff" opacity="0.018" />
      ))}
      <rect className="hero-art__glow" x="-80" y="-40" width="800" height="420" fill="url(#ha-pink)" />
      <ellipse
        className="hero-art__glow hero-art__glow--amber"
        cx="320"
        cy="230"
        rx="300"
        ry="90"
        fill="url(#ha-amber)"
      />

      <path
        d={`M0 18 ${bulbs.map((x, i) => `Q${x - 24} ${i % 2 ? 34 : 30} ${x} 24`).join(' ')} T640 20`}
        fill="none"
        stroke="#2d1c42"
        strokeWidth="1.5"
      />
      {bulbs.map((x) => (
        <g key={x}>
          <circle cx={x} cy="27" r="9" fill="url(#ha-bulb)" className="hero-art__bulb" />
          <circle cx={x} cy="27" r="2.2" fill="#fff0cf" />
        </g>
      ))}

      <rect x="0" y="284" width="640" height="136" fill="url(#ha-floor)" />
      <rect x="0" y="282" width="640" height="3" fill="#2b1740" />
      <ellipse className="hero-art__glow" cx="320" cy="300" rx="260" ry="16" fill="url(#ha-pink)" />

      {[40, 118, 196, 274, 352, 430, 508].map((x) => (
        <Seat key={x} x={x + 22} y={300} s={0.85} />
      ))}
      <Friend
        x={212}
        y={326}
        s={1.3}
        lit={litFigures > 0}
        hair="M-16 -14 C-18 -30 -4 -34 4 -32 C14 -30 19 -22 16 -12 C10 -20 -6 -22 -16 -14 Z"
      />
      <Friend
        x={304}
        y={328}
        s={1.25}
        lit={litFigures > 1}
        hair="M-17 -8 C-20 -28 -6 -34 2 -33 C16 -32 20 -20 17 -6 C16 4 20 12 22 16 C12 12 12 -4 10 -14 C2 -20 -10 -18 -17 -8 Z"
      />
      <Friend
        x={396}
        y={326}
        s={1.3}
        lit={litFigures > 2}
        hair="M-15 -16 C-12 -30 10 -32 15 -18 C6 -24 -6 -24 -15 -16 Z"
      />
      {[-10, 82, 174, 266, 358, 450, 542, 634].map((x) => (
        <Seat key={x} x={x} y={346} s={1.2} />
      ))}
      <g transform="translate(452 340)">
        <path d="M-10 0 L10 0 L8 22 L-8 22 Z" fill="#2a1236" />
        <path d="M-10 0 L10 0" stroke="url(#ha-rim)" strokeWidth="1.6" />
        <circle cx="-5" cy="-3" r="4" fill="#f7e7c4" opacity="0.85" />
        <circle cx="2" cy="-5" r="4.5" fill="#fff2d6" opacity="0.9" />
        <circle cx="7" cy="-2" r="3.5" fill="#f3ddb0" opacity="0.85" />
      </g>
    </svg>
  );
}
