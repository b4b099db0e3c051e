#!/usr/bin/env bash
# Builds the interface into web/dist when any of its sources changed.
set -euo pipefail
cd "$(dirname "$0")/../web"
stamp=dist/.built
if [[ -f "$stamp" ]] && [[ -z "$(find . -path ./node_modules -prune -o -path ./dist -prune -o -path ./e2e -prune -o -type f -newer "$stamp" -print | head -n 1)" ]] \
   && [[ ../config/service.json -ot "$stamp" ]]; then
  exit 0
fi
# The application icon is drawn as SVG; its PNG (page, window and launcher icon) is rendered from it.
rsvg-convert -w 256 -h 256 public/zeyo-icon.svg -o public/zeyo-icon.png
npm run build --silent
touch "$stamp"
