#!/usr/bin/env bash
# Starts the local stand-in service, then the desktop client; without a display, the browser version.
set -euo pipefail
cd "$(dirname "$0")/.."
host=$(node -p "require('./config/service.json').host")
port=$(node -p "require('./config/service.json').port")
origin="http://$host:$port"
data="${XDG_DATA_HOME:-$HOME/.local/share}/zeyo-localservice"
mkdir -p "$data"

(cd localservice && ZEYO_DB="$data/zeyo.sqlite" exec npm start --silent) &
svc=$!
trap 'kill $svc 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 1 100); do
  curl -fs "$origin/zeyo-api/health" >/dev/null 2>&1 && break
  sleep 0.1
done

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  ./build/zeyo-desktop
else
  echo "No display here: the browser version of Кинолад is at $origin/"
  wait $svc
fi
