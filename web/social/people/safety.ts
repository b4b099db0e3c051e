// Reporting content and blocking people, from whichever screen offers them. A block made anywhere is
// announced, so every list that shows that person can drop them at once.
import { apiRequest, errorText } from '../../core/api';
import { askConfirm, type ConfirmOptions } from '../../kit/confirm-dialog';
import { displayName } from '../../kit/format';
import { createListeners } from '../../kit/listeners';
import type { UserSummary } from './types';

export type ReportTarget = 'post' | 'comment' | 'rating' | 'dm_message' | 'profile' | 'room';

export const REPORT_SENT = 'Спасибо, мы рассмотрим жалобу в течение суток.';
export const REPORT_FAILED = 'Не удалось отправить жалобу. Попробуй ещё раз.';
export const ROOM_REPORT_REASONS = [
  'Нарушение авторских прав',
  'Запрещённый контент',
  'Оскорбления или спам',
] as const;

export interface SafetyApi {
  report(target: ReportTarget, id: string, reason: string | null): Promise<void>;
  block(userId: string): Promise<void>;
  unblock(userId: string): Promise<void>;
}

const enc = encodeURIComponent;

export const safetyApi: SafetyApi = {
  async report(target, id, reason) {
    await apiRequest('POST', 'reports', { target_type: target, target_id: id, reason });
  },
  async block(userId) {
    await apiRequest('POST', `users/${enc(userId)}/block`);
  },
  async unblock(userId) {
    await apiRequest('DELETE', `users/${enc(userId)}/block`);
  },
};

const blocked = createListeners<[userId: string]>();
const unblocked = createListeners<[userId: string]>();

/** Told the id of every person blocked from any screen, once the service has agreed. */
export const onBlocked = (fn: (userId: string) => void): (() => void) => blocked.add(fn);
/** Told the id of every person unblocked from any screen, once the service has agreed. */
export const onUnblocked = (fn: (userId: string) => void): (() => void) => unblocked.add(fn);
/** For screens with their own block call (the room chat): tells every list, once the service agreed. */
export const announceBlocked = (userId: string): void => blocked.emit(userId);

/** Sends a report; resolves to the sentence to show either way. */
export async function sendReport(
  target: ReportTarget,
  id: string,
  reason: string | null = null,
  api: Pick<SafetyApi, 'report'> = safetyApi,
): Promise<string> {
  try {
    await api.report(target, id, reason);
    return REPORT_SENT;
  } catch {
    return REPORT_FAILED;
  }
}

/** The question before a block; `{name}` in the title or text becomes the person's display name. */
export interface BlockQuestion {
  title: string;
  text: string;
}

export const PROFILE_BLOCK_QUESTION: BlockQuestion = {
  title: 'Заблокировать пользователя?',
  text: '{name} не сможет писать вам и звать в комнаты, а вы перестанете видеть посты, оценки и комнаты.',
};

/** Null when done, "" when the person said no, else the failure's text. */
export type FlowResult = null | '' | string;

export interface FlowDeps {
  api: Pick<SafetyApi, 'block' | 'unblock'>;
  confirm: (options: ConfirmOptions) => Promise<boolean>;
}

const appDeps: FlowDeps = { api: safetyApi, confirm: askConfirm };

/** Asks, blocks, and tells every listener; the caller words a failure (it gets `errorText`). */
export async function blockPerson(
  user: Pick<UserSummary, 'id' | 'name' | 'username'>,
  question: BlockQuestion = PROFILE_BLOCK_QUESTION,
  deps: FlowDeps = appDeps,
): Promise<FlowResult> {
  const name = displayName(user);
  const sure = await deps.confirm({
    // A function, so a name holding "$&" or "$'" is put in as it is.
    title: question.title.replace('{name}', () => name),
    text: question.text.replace('{name}', () => name),
    confirmLabel: 'Заблокировать',
    destructive: true,
  });
  if (!sure) return '';
  try {
    await deps.api.block(user.id);
  } catch (e) {
    return errorText(e);
  }
  announceBlocked(user.id);
  return null;
}

/** Unblocks without asking (it is undone by blocking again); null when done, else the failure's text. */
export async function unblockPerson(
  userId: string,
  deps: Pick<FlowDeps, 'api'> = appDeps,
): Promise<string | null> {
  try {
    await deps.api.unblock(userId);
  } catch (e) {
    return errorText(e);
  }
  unblocked.emit(userId);
  return null;
}
