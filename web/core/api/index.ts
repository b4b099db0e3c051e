export {
  api,
  createApiClient,
  apiRequest,
  fetchBlob,
  setAccessToken,
  getAccessToken,
  setUnauthorizedHook,
  setBanHook,
  type ApiClient,
  type Method,
  type RequestOptions,
} from './client';
export { ApiError, NetworkError, GENERIC_FAILURE, errorText } from './errors';
export {
  ConnectivityStore,
  createConnectivityStore,
  onConnectivityRestored,
  probeHealth,
  startConnectivityWatch,
  healthAddress,
  type ConnectivityState,
} from './connectivity';
export { tmdbImageUrl, type TmdbSize } from './tmdb';
export { NetBanner } from './net-banner';
