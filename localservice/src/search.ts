// The one search call's kinds: each feature answers the kind it knows and registers it here.
import type { UserRow } from './users/index.ts';

export interface SearchQuery {
  q: string;
  limit: number;
  /** Who searches: what they may find can depend on it. */
  user: UserRow;
}

export type SearchKind = (query: SearchQuery) => unknown[];

export class SearchKinds {
  private readonly kinds = new Map<string, SearchKind>();

  add(type: string, kind: SearchKind): void {
    if (this.kinds.has(type)) throw new Error(`search kind ${type} registered twice`);
    this.kinds.set(type, kind);
  }

  /** A kind nobody answers finds nothing. */
  run(type: string, query: SearchQuery): unknown[] {
    return this.kinds.get(type)?.(query) ?? [];
  }
}
