#!/usr/bin/env bash
# Runs a cross-compiled test program under Wine. Refuses to run without an explicit WINEPREFIX so
# no test ever writes into a user's own prefix; scripts/test-windows.sh creates one per run.
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" || ! -d "$WINEPREFIX" ]]; then
  echo "wine-emulator: WINEPREFIX is not set to an existing prefix (use scripts/test-windows.sh)" >&2
  exit 2
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
