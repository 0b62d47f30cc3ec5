#!/usr/bin/env bash
# Installs what is missing, builds, and plays a game (the demo the runner carries when none is given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build=${QUILLON_BUILD_DIR:-$root/build}
exec "$build/quillon" "$@"
