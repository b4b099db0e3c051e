#!/usr/bin/env bash
# Starts the local stand-in service, then the desktop client; without a display, the browser version.
set -euo pipefail
cd "$(dirname "$0")/.."
host=$(node -p "require('./config/service.json').host")
port=$(node -p "require('./config/service.json').port")
origin="http://$host:$port"
data="${XDG_DATA_HOME:-$HOME/.local/share}/zeyo-localservice"
mkdir -p "$data"

display=""
[[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && display=yes
# Build before the service starts, so nothing waits on a compiler.
[[ -n "$display" ]] && bash scripts/build-shell.sh --target zeyo-desktop

(cd localservice && ZEYO_DB="$data/zeyo.sqlite" ZEYO_DEMO_GUESTS=1 exec npm start --silent) &
svc=$!
trap 'kill $svc 2>/dev/null || true' EXIT INT TERM
up=""
for _ in $(seq 1 150); do
  if curl -fs "$origin/zeyo-api/health" >/dev/null 2>&1; then up=yes; break; fi
  kill -0 $svc 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$up" ]]; then
  echo "run: the local service did not come up at $origin (is the port $port taken?)" >&2
  exit 1
fi

if [[ -n "$display" ]]; then
  ./build/zeyo-desktop
else
  echo "No display here: the browser version of Кинолад is at $origin/"
  wait $svc
fi
