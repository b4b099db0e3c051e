// The stand-in's shape, checked by scripts/lint.sh: no cycles; shared modules know no feature; a
// feature reaches another only through that feature's index.ts, and so do the rooms' folders; only
// server.ts and the other composition roots see every feature, and only server.ts registers test routes.
const ROOTS = '^src/(server|services|main|admin|seed)[.]ts$';
const SHARED_FILE = '^src/(?!(server|services|main|admin|seed)[.]ts$)[^/]+[.]ts$';
const FEATURE_INDEX = '^src/[^/]+/index[.]ts$';

module.exports = {
  forbidden: [
    {
      name: 'no-circular',
      comment: 'A circle of imports: one side should ask through a callback or an interface it is handed.',
      severity: 'error',
      from: {},
      to: { circular: true },
    },
    {
      name: 'shared-knows-no-feature',
      comment:
        'Shared modules (src/*.ts, src/db/) are below every feature; at most they name a type a feature exports.',
      severity: 'error',
      from: { path: [SHARED_FILE, '^src/db/'] },
      to: { path: '^src/[^/]+/', pathNot: ['^src/db/', FEATURE_INDEX] },
    },
    {
      name: 'shared-uses-no-feature-code',
      comment: 'Shared modules may name a type from a feature index, never call into a feature.',
      severity: 'error',
      from: { path: [SHARED_FILE, '^src/db/'] },
      to: { path: FEATURE_INDEX, pathNot: '^src/db/', dependencyTypesNot: ['type-only'] },
    },
    {
      name: 'feature-through-index',
      comment: 'A feature reaches another feature only through its index.ts.',
      severity: 'error',
      from: { path: '^src/([^/]+)/', pathNot: '^src/db/' },
      to: { path: '^src/[^/]+/', pathNot: ['^src/$1/', '^src/db/', FEATURE_INDEX] },
    },
    {
      name: 'room-folder-through-index',
      comment:
        "The rooms' folders (room, chat, media, people, watch) reach each other only through each folder's index.ts; what they share at run time comes through the services they are handed.",
      severity: 'error',
      from: { path: '^src/rooms/([^/]+)/' },
      to: {
        path: ['^src/rooms/[^/]+/', '^src/rooms/(index|routes)[.]ts$'],
        pathNot: ['^src/rooms/$1/', '^src/rooms/[^/]+/index[.]ts$'],
      },
    },
    {
      name: 'roots-are-not-imported',
      comment:
        'server.ts, services.ts, main.ts, admin.ts and seed.ts put the features together; nothing imports them back.',
      severity: 'error',
      from: { path: '^src/', pathNot: ROOTS },
      to: { path: ROOTS },
    },
    {
      name: 'test-routes-from-server-only',
      comment: 'Test switches are registered from the feature list in server.ts, behind the test secret.',
      severity: 'error',
      from: { path: '^src/', pathNot: '^src/server[.]ts$' },
      to: { path: '/test-routes[.]ts$' },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
  },
};
