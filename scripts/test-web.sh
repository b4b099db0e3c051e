#!/usr/bin/env bash
# Interface unit and screen tests (Vitest, jsdom).
set -euo pipefail
cd "$(dirname "$0")/../web"
npx tsc -p . 
npx vitest run --passWithNoTests
