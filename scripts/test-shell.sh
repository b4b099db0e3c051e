#!/usr/bin/env bash
# Builds the desktop shell and runs its tests through ctest: portable core, Linux backend and end to end
# (the real binary driven through WebKitWebDriver). Everything runs in a throw-away home with its own
# session bus, an unlocked keyring and an Xvfb display, so nothing of the user's own session is touched.
# Extra arguments go to ctest: `bash scripts/test-shell.sh -R e2e.room_screen` runs one test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-shell.sh

root=$(pwd)
home=$(mktemp -d /tmp/zeyo-shell-test.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_CACHE_HOME="$home/cache"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

dbus-run-session -- bash -c '
  set -e
  eval "$(echo -n pw | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK ZEYO_TEST_KEYRING_PASSWORD=pw
  xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$1/build" --output-on-failure -j2 --timeout 300 "${@:2}"
' bash "$root" "$@"
