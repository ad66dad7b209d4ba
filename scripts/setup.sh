#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and
# the fuzz targets need. Safe to run again: when nothing is missing it says
# nothing and touches nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git python3
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libxkbcommon-dev libxkbcommon-x11-dev xkb-data libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  zlib1g-dev libjpeg62-turbo-dev libvorbis-dev libogg-dev
  libcurl4-openssl-dev libssl-dev
  libfreetype-dev fonts-dejavu-core fonts-wqy-zenhei
  libenet-dev libstb-dev libsdl2-mixer-dev libsdl2-ttf-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
