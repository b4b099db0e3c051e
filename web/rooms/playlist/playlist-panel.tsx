// The room's playlist at the top of the side column.
export function PlaylistPanel() {
  return null;
}
