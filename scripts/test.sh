#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null QUILLON_TEST=1
cd "${QUILLON_BUILD_DIR:-$root/build}"
ctest -j"$(nproc)" --output-on-failure --timeout 300
