#!/usr/bin/env bash
# Browser end-to-end tests: the built interface in Debian's Chromium against a throw-away local stand-in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
cd web
npx tsc -p e2e
npx playwright test -c e2e/playwright.config.ts "$@"
