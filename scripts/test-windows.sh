#!/usr/bin/env bash
# Builds the Windows layer and runs its tests under Wine in a prefix made for this run only.
# Wine is kept offline (no Mono/Gecko download prompts), headless (null graphics driver) and is
# always stopped, and its prefix removed, when the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/build-windows.sh
build=${ZEYO_WINDOWS_BUILD_DIR:-build-windows}

export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/zeyo-wine.XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap 'exit 130' INT TERM  # so an interrupted run still goes through cleanup

# A persistent server, detached from our pipes so nothing waits on it. The prefix is made first, then
# the server restarted: the desktop process only picks up the null graphics driver on a fresh start,
# and without it no top-level window (the single-instance window) can be created headless.
t0=$(date +%s)
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
# Starts the prefix's services and desktop now, with our stdio closed: started by the first test instead,
# they would hold ctest's output pipe open and the test would never be seen to end.
wineboot </dev/null >/dev/null 2>&1
echo "windows: Wine prefix ready in $(( $(date +%s) - t0 )) s"

t0=$(date +%s)
status=0
ctest --test-dir "$build" --output-on-failure --timeout 120 || status=$?
echo "windows: tests under Wine took $(( $(date +%s) - t0 )) s, whole suite $(( $(date +%s) - start )) s"
exit "$status"
