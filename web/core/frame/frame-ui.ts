import { defineStore, type Store } from '../../kit/store';

export const COMPACT_BELOW = 1050;
export const CARD_MIN_HEIGHT = 760;

export interface FrameUiState {
  width: number;
  height: number;
  sidebarOpen: boolean;
}

const size = () => ({
  width: typeof window === 'undefined' ? 1280 : window.innerWidth,
  height: typeof window === 'undefined' ? 800 : window.innerHeight,
});

export const createFrameUiStore = (): Store<FrameUiState> =>
  defineStore<FrameUiState>(() => ({ ...size(), sidebarOpen: false }));

export const FrameUi = createFrameUiStore();

export const isCompact = (s: Pick<FrameUiState, 'width'>) => s.width < COMPACT_BELOW;

/** Follows the window size; answers the function that stops. */
export function watchWindowSize(): () => void {
  const onResize = () => {
    const next = size();
    FrameUi.setState(isCompact(next) ? next : { ...next, sidebarOpen: false });
  };
  onResize();
  window.addEventListener('resize', onResize);
  return () => window.removeEventListener('resize', onResize);
}
