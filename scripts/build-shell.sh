#!/usr/bin/env bash
# Configures (once) and builds the desktop shell into build/; the executable is build/zeyo-desktop.
# The asset table is regenerated whenever web/dist changed, so build the interface first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEYO_WERROR=ON >/dev/null
fi
# Extra arguments go to the build, e.g. `--target zeyo-desktop` to skip the tests.
cmake --build build -j2 "$@"
