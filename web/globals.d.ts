declare const __DEFAULT_SERVICE_ORIGIN__: string;
declare const __PUBLIC_HOSTS__: string[];
declare const __APP_VERSION__: string;
