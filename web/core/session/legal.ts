import { serviceOrigin, supportEmail } from '../config';
import { openExternal, writeLetter } from '../shell';

export type LegalPage = 'consent' | 'dissemination' | 'terms' | 'privacy';

export function legalUrl(page: LegalPage): string {
  return `${serviceOrigin()}/zeyo-legal/${page}.html`;
}

export function openLegal(page: LegalPage): void {
  openExternal(legalUrl(page));
}

export function writeToSupport(): void {
  writeLetter(supportEmail);
}
