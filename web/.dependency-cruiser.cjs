// The interface's layers, checked by scripts/lint.sh: kit ← core ← features (rooms/ and each folder of
// social/); the page entries (main/, picker/) put them together and nothing imports them back. A
// feature reaches another one, or a shared library of social/ (film-picker, people, posts), only
// through that folder's index.ts, or through a port core offers. No cycles between files.
const FEATURE = '^(rooms|social/[^/]+)/';
const FEATURE_INDEX = '^(rooms|social/[^/]+)/index[.]tsx?$';
const ENTRY = '^(main|picker)/';
const TEST_FILE = '[.]test[.]tsx?$';
// What tests lean on in core and kit: fakes of the shell, the room port, the clock and the network.
const TEST_SUPPORT = '^(core|kit)/(test-support|testing)/';

/* global module */
module.exports = {
  forbidden: [
    {
      name: 'no-circular',
      comment:
        'A circle of imports: one side should ask through a callback, a port or an interface it is handed.',
      severity: 'error',
      from: {},
      to: { circular: true },
    },
    {
      name: 'kit-is-the-bottom',
      comment: 'The kit knows nothing of the application: it imports only the kit and libraries.',
      severity: 'error',
      from: { path: '^kit/', pathNot: TEST_FILE },
      to: { path: '^(core|rooms|social|main|picker)/' },
    },
    {
      name: 'kit-tests-use-core-support-only',
      comment: 'A kit test may borrow the test support of core, nothing else of the application.',
      severity: 'error',
      from: { path: '^kit/.*' + TEST_FILE },
      to: { path: '^(core|rooms|social|main|picker)/', pathNot: TEST_SUPPORT },
    },
    {
      name: 'core-knows-no-feature',
      comment:
        'Core never imports a feature; a feature plugs itself in through core/plug-in.ts and its ports.',
      severity: 'error',
      from: { path: '^core/' },
      to: { path: '^(rooms|social)/' },
    },
    {
      name: 'feature-through-index',
      comment:
        "A feature reaches another feature, or a library of social/, only through that folder's index.ts (or a port in core).",
      severity: 'error',
      from: { path: FEATURE },
      to: { path: FEATURE, pathNot: ['^$1/', FEATURE_INDEX] },
    },
    {
      name: 'entries-are-not-imported',
      comment: 'main/ and picker/ put the page together; nothing imports them back.',
      severity: 'error',
      from: { pathNot: ENTRY },
      to: { path: ENTRY },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: ['^node_modules/', '^dist/'] },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
  },
};
