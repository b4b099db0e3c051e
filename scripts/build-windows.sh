#!/usr/bin/env bash
# Cross-compiles the Windows layer (portable core + Win32 backend + its tests) into build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEYO_WINDOWS_BUILD_DIR:-build-windows}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S tests/windows -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
fi
cmake --build "$build" -j2
