#!/usr/bin/env bash
# The stand-in service's own tests: type check, then node's test runner over real loopback HTTP.
set -euo pipefail
cd "$(dirname "$0")/../localservice"
npx tsc -p .
node --import tsx --test --test-concurrency=1 --test-reporter=spec test/*/*.test.ts
