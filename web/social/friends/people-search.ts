// The people search of the add-friends page: what is typed becomes a query (trimmed, one leading "@"
// dropped), asked 250 ms after the last keystroke; only the newest query's answer is kept.
import { createLatestQuery, type LatestQuery, type QueryState } from '../../kit/latest-query';
import type { UserSummary } from '../people';

export const PEOPLE_SEARCH_DELAY_MS = 250;

export const peopleQuery = (text: string): string => text.trim().replace(/^@/, '').trim();

export type PeopleSearchState = QueryState<UserSummary[]>;

export function createPeopleSearch(
  search: (text: string) => Promise<UserSummary[]>,
  onChange: (state: PeopleSearchState) => void,
): LatestQuery {
  const query = createLatestQuery<UserSummary[]>({ run: search, delayMs: PEOPLE_SEARCH_DELAY_MS, onChange });
  return { set: (text) => query.set(peopleQuery(text)), dispose: () => query.dispose() };
}
