// What the other room folders may use of what viewers saw.
export { WatchLog } from './log.ts';
export { judgeWatch, summarise } from './rules.ts';
