// People shown across the social screens: their records and checks, the row, the way to a profile,
// report and block flows with their menu, a short notice line and a ticking clock.
export { parseUserSummary, NAME_MAX, type UserSummary } from './types';
export { cleanId, cleanTag, cleanText, isObj, listOf, pictureUrl, wholeIn } from './checks';
export { openProfile, type ProfileWays } from './open-profile';
export { PersonRow, type PersonRowProps } from './person-row';
export { ActionMenu, safetyItems, type MenuItem, type SafetyItemsOptions } from './action-menu';
export {
  safetyApi,
  sendReport,
  blockPerson,
  unblockPerson,
  onBlocked,
  onUnblocked,
  announceBlocked,
  PROFILE_BLOCK_QUESTION,
  REPORT_SENT,
  REPORT_FAILED,
  ROOM_REPORT_REASONS,
  type BlockQuestion,
  type FlowDeps,
  type FlowResult,
  type ReportTarget,
  type SafetyApi,
} from './safety';
export { Notice, useNotice, NOTICE_MS } from './notice';
export { useNow } from './use-now';
export { displayName } from '../../kit/format';
