import { describe, expect, it } from 'vitest';
import { defineStore } from '../../kit/store';
import { createAccountChange } from './account-change';

type Person = { id: string } | null;

function run(start: Person, steps: Person[]): number[] {
  const session = defineStore<{ user: Person }>(() => ({ user: start }));
  const change = createAccountChange(session);
  let fired = 0;
  change.add(() => fired++);
  return steps.map((user) => {
    session.setState({ user });
    return fired;
  });
}

describe('account change', () => {
  // Each step is the signed-in user after it; the numbers are how often the signal had fired by then.
  it.each([
    ['sign-out', { id: 'a' }, [null], [1]],
    ['another account', { id: 'a' }, [{ id: 'b' }], [1]],
    ['the same person again', { id: 'a' }, [{ id: 'a' }, { id: 'a' }], [0, 0]],
    ['a first sign-in', null, [{ id: 'a' }], [0]],
    ['the restore placeholder, then the cached person', { id: 'cached' }, [{ id: 'a' }], [0]],
    ['the placeholder between two of the same person', { id: 'a' }, [{ id: 'cached' }, { id: 'a' }], [0, 0]],
    ['the placeholder, then someone else', { id: 'a' }, [{ id: 'cached' }, { id: 'b' }], [0, 1]],
    ['out and back in as another', { id: 'a' }, [null, { id: 'b' }, { id: 'c' }], [1, 1, 2]],
  ] as const)('%s', (_name, start, steps, fired) => {
    expect(run(start, [...steps])).toEqual(fired);
  });

  it('stops telling a listener that removed itself', () => {
    const session = defineStore<{ user: Person }>(() => ({ user: { id: 'a' } }));
    const change = createAccountChange(session);
    let fired = 0;
    const stop = change.add(() => fired++);
    session.setState({ user: { id: 'b' } });
    stop();
    session.setState({ user: null });
    expect(fired).toBe(1);
  });
});
