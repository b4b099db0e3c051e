// The participants panel with its two tabs: the people in the room, and inviting more.
import type { PeopleTab } from '../screen/screen-store';

export function PeoplePanel(_props: { tab: PeopleTab }) {
  return null;
}
