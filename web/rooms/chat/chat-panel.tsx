// The room chat in the side column.
export function ChatPanel() {
  return null;
}
