// The frame and escaping of the service's own small HTML pages.
/** Escapes text for HTML element content and quoted attribute values. */
export const esc = (s: string): string =>
  s.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);

/** Our own pages take no framing, no outside resources and no plugins. */
export const PAGE_CSP =
  "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'";

export function page(title: string, body: string): string {
  return `<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${esc(title)}</title>
<style>
  :root { color-scheme: light dark; --accent: #ff5a7a; --accent2: #8a5bff; }
  body { margin: 0; font: 16px/1.5 system-ui, sans-serif; background: #14121c; color: #f1eef8; }
  main { max-width: 560px; margin: 0 auto; padding: 32px 20px 48px; }
  .badge { display: inline-block; padding: 4px 10px; border-radius: 999px; font-size: 13px;
           background: #2c2740; color: #ffd27a; border: 1px solid #4a4266; }
  h1 { margin: 12px 0 4px; font-size: 28px; }
  h2 { margin: 0 0 12px; font-size: 18px; }
  p.note { color: #b9b2cc; margin: 4px 0 0; }
  .card { background: #1e1b2b; border: 1px solid #332e48; border-radius: 16px; padding: 18px; margin-top: 16px; }
  .accounts { display: grid; gap: 10px; }
  .account { display: flex; align-items: center; gap: 12px; margin: 0; }
  .account img { width: 44px; height: 44px; border-radius: 50%; background: #332e48; }
  .account .who { flex: 1; min-width: 0; }
  .account .tag { color: #9f97b8; font-size: 14px; }
  button, .button { font: inherit; border: 0; border-radius: 12px; padding: 10px 16px; cursor: pointer;
           color: #fff; background: linear-gradient(90deg, var(--accent), var(--accent2)); text-decoration: none; }
  button.ghost { background: transparent; color: #d8d2ea; border: 1px solid #4a4266; }
  label { display: block; margin: 10px 0 4px; color: #d8d2ea; }
  input { font: inherit; width: 100%; box-sizing: border-box; padding: 10px 12px; border-radius: 10px;
          border: 1px solid #4a4266; background: #14121c; color: inherit; }
  .error { color: #ff8a8a; margin: 10px 0 0; }
  .row { display: flex; gap: 10px; margin-top: 14px; flex-wrap: wrap; }
  code { word-break: break-all; font-size: 13px; color: #b9b2cc; }
</style>
</head>
<body><main>${body}</main></body>
</html>`;
}
