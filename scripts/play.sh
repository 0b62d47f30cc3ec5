#!/usr/bin/env bash
# Installs what is missing, builds, and plays a game (the bundled example when none is given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build=${QUILLON_BUILD_DIR:-$root/build}
if [ $# -eq 0 ]; then
  "$build/quillon-pack" build "$root/examples/hello" -o "$build/hello.qlg"
  set -- "$build/hello.qlg"
fi
exec "$build/quillon" "$@"
