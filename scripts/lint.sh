#!/usr/bin/env bash
# Lint and format checks: ESLint + Prettier for the interface and the stand-in, their import layers
# (dependency-cruiser), clang-format for C++.
set -euo pipefail
cd "$(dirname "$0")/.."
(cd web && npx eslint . --max-warnings=0 && npx prettier --check . --log-level warn &&
  npx depcruise main picker core rooms social kit --config .dependency-cruiser.cjs --output-type err)
if [[ -f localservice/package.json ]]; then
  (cd localservice && npx eslint . --max-warnings=0 && npx prettier --check . --log-level warn &&
    npx depcruise src --config .dependency-cruiser.cjs --output-type err)
fi
# Scripts the shell injects into pages: linted with the interface's tools and its formatting rules.
web/node_modules/.bin/eslint --max-warnings=0 --config src/lib/bridge/scripts/eslint.config.mjs src/lib/bridge/scripts
web/node_modules/.bin/prettier --config web/.prettierrc.json --check --log-level warn src/lib/bridge/scripts
mapfile -t cpp < <(git ls-files -co --exclude-standard 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')
if ((${#cpp[@]})); then clang-format --dry-run --Werror "${cpp[@]}"; fi
echo "lint: clean"
