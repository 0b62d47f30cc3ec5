#!/usr/bin/env bash
# Installs every Debian package Quillon needs to build, run, test and benchmark.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  build-essential cmake ninja-build pkg-config ccache git
  libsdl2-dev libepoxy-dev libglm-dev libgl1-mesa-dri libegl-mesa0 mesa-utils xvfb
  libopenal-dev libopenal1 libsndfile1-dev libmpg123-dev libfluidsynth-dev timgm6mb-soundfont
  libpng-dev libjpeg-dev libgif-dev libtiff-dev libstb-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2
  libffi-dev libenet-dev libimgui-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lua5.4 love time
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
