// The sidebar's small neon picture: a glowing screen over a sofa for two, drawn for this product.
export function SidebarArt({ className }: { className?: string }) {
  return (
    <svg className={className} viewBox="0 0 220 120" aria-hidden="true" focusable="false">
      <defs>
        <linearGradient id="sa-bg" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#1c1034" />
          <stop offset="1" stopColor="#0c0719" />
        </linearGradient>
        <radialGradient id="sa-haze" cx="0.5" cy="0.35" r="0.6">
          <stop offset="0" stopColor="rgb(255 60 190)" stopOpacity="0.35" />
          <stop offset="1" stopColor="rgb(150 60 255)" stopOpacity="0" />
        </radialGradient>
        <filter id="sa-glow" x="-50%" y="-50%" width="200%" height="200%">
          <feGaussianBlur stdDeviation="3.2" result="b" />
          <feMerge>
            <feMergeNode in="b" />
            <feMergeNode in="b" />
            <feMergeNode in="SourceGraphic" />
          </feMerge>
        </filter>
      </defs>
      <rect width="220" height="120" rx="18" fill="url(#sa-bg)" />
      <rect width="220" height="120" rx="18" fill="url(#sa-haze)" />
      <g filter="url(#sa-glow)" fill="none" strokeLinecap="round" strokeLinejoin="round">
        <rect x="62" y="16" width="96" height="56" rx="8" stroke="rgb(255 130 220)" strokeWidth="2.6" />
        <path d="M102 32 L102 56 L122 44 Z" stroke="rgb(255 180 100)" strokeWidth="2.6" />
        <path d="M96 72 L92 80 M124 72 L128 80" stroke="rgb(255 130 220)" strokeWidth="2" />
        <path
          d="M56 104 V94 a8 8 0 0 1 8-8 h92 a8 8 0 0 1 8 8 V104 M56 98 h108"
          stroke="rgb(190 110 255)"
          strokeWidth="2.4"
        />
        <circle cx="94" cy="84" r="6.5" stroke="rgb(255 180 100)" strokeWidth="2.2" />
        <circle cx="126" cy="84" r="6.5" stroke="rgb(255 180 100)" strokeWidth="2.2" />
      </g>
      <g fill="#fff2d6">
        <circle cx="30" cy="26" r="1.4" opacity="0.8" />
        <circle cx="186" cy="22" r="1.2" opacity="0.7" />
        <circle cx="194" cy="62" r="1" opacity="0.6" />
        <circle cx="24" cy="70" r="1" opacity="0.5" />
      </g>
    </svg>
  );
}
