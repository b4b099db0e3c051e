export { Icon, iconNames, type IconName } from './icons';
export { Button, IconButton } from './button';
export { Field } from './field';
export { Switch } from './switch';
export { Checkbox } from './checkbox';
export { Chip, ChipGroup, ChipRow, type ChipProps } from './chips';
export { Spinner } from './spinner';
export { EmptyState, type EmptyPicture } from './empty-state';
export { ConfirmDialog, askConfirm, type ConfirmOptions } from './confirm-dialog';
export { DialogFrame } from './dialog-frame';
export { Avatar, avatarLetter } from './avatar';
export { defineStore, useShallow, type Store } from './store';
export { createGeneration, type Generation } from './generation';
export { createLatestQuery, type LatestQuery, type QueryState } from './latest-query';
export { createPoller, type Poller, type PollerOptions } from './poller';
export {
  createLiveSocket,
  type ConnectionTimers,
  type LiveSocket,
  type LiveSocketOptions,
  type LiveStatus,
  type SocketLike,
} from './live-socket';
export { pluralRu, relativeAgo, displayName, formatTime, formatDateLong } from './format';
export { useEscape } from './use-escape';
