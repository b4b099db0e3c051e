// What other features may use of safety: who is hidden from whom, and filing a report.
export {
  blockedAround,
  blockedEitherWay,
  clearSafety,
  hasBlocked,
  fileReport,
  type Report,
} from './store.ts';
