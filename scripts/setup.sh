#!/usr/bin/env bash
# Installs the system and npm dependencies the project needs. Quiet and quick when all is there.
# Arguments name the package lists of scripts/apt/ to install (`bash scripts/setup.sh base shell web`,
# what `make run` needs); without any, every list (what `make test` needs, Wine and mingw included).
set -euo pipefail
cd "$(dirname "$0")/.."

lists=()
if (($#)); then
  for name in "$@"; do
    [[ -f "scripts/apt/$name.txt" ]] || { echo "setup: no package list scripts/apt/$name.txt" >&2; exit 2; }
    lists+=("scripts/apt/$name.txt")
  done
else
  lists=(scripts/apt/*.txt)
fi

want=()
for f in "${lists[@]}"; do
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    want+=("$pkg")
  done < "$f"
done
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages: reinstall only when the lock file changed since the last install.
# better-sqlite3 compiles against Debian's own Node headers (the nodejs package ships them in
# /usr/include/node); without this a fresh home folder makes node-gyp download them, which fails offline.
if [[ -z "${npm_config_nodedir:-}" && -f /usr/include/node/node.h ]]; then
  export npm_config_nodedir=/usr
fi
mkdir -p .stamps
for dir in web localservice; do
  [[ -f "$dir/package-lock.json" ]] || continue
  stamp=".stamps/npm-$dir"
  if [[ ! -d "$dir/node_modules" || ! -f "$stamp" || "$dir/package-lock.json" -nt "$stamp" ]]; then
    echo "setup: npm ci in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    touch "$stamp"
  fi
done

# Test clips for the stand-in's media route and the browser tests (cached outside the repository).
bash scripts/make-test-media.sh
