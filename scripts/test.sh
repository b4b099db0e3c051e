#!/usr/bin/env bash
# Runs every suite; keeps going after a failure so one run shows everything, then fails if any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
suites=(lint web localservice shell windows voice e2e)
failed=()
passed=0
start=$(date +%s)
for s in "${suites[@]}"; do
  script="scripts/test-$s.sh"
  [[ "$s" == lint ]] && script="scripts/lint.sh"
  [[ -f "$script" ]] || continue
  echo "=== $s ==="
  t0=$(date +%s)
  if bash "$script"; then
    passed=$((passed + 1)); echo "=== $s: ok ($(( $(date +%s) - t0 )) s) ==="
  else
    failed+=("$s"); echo "=== $s: FAILED ($(( $(date +%s) - t0 )) s) ==="
  fi
done
echo "all suites took $(( $(date +%s) - start )) s${failed[*]:+; failed: ${failed[*]}}"
echo "suites: ${passed} passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
