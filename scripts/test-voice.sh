#!/usr/bin/env bash
# Voice for real: the stand-in's voice server and Debian's Chromium with fake microphones, inside a
# network namespace of their own with only loopback up, so no packet can leave the machine.
# A veth pair without addresses makes Chromium count as online; every address stays in the namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
(cd web && npx tsc -p e2e)
export ZEYO_E2E_RUN="${ZEYO_E2E_RUN:-$$}"
exec unshare -n bash -c '
  set -euo pipefail
  ip link set lo up
  ip link add zv0 type veth peer name zv1
  ip link set zv0 up
  ip link set zv1 up
  cd web
  ZEYO_VOICE_NS=1 npx playwright test -c e2e/voice.config.ts "$@"
' voice "$@"
