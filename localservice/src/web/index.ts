// What other features may use of the service's own pages: the page frame and escaping.
export { esc, page, PAGE_CSP } from './html.ts';
