#!/usr/bin/env bash
# Installs every Debian package Brisko needs to build, run and test. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build ccache git
  clang libclang-rt-14-dev clang-format
  libprotobuf-dev protobuf-compiler
  libboost1.81-dev libssl-dev ca-certificates
  libcurl4-openssl-dev
  nlohmann-json3-dev libpugixml-dev libsqlite3-dev libcli11-dev
  libutf8proc-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  fonts-noto-cjk fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil
  xvfb xdotool sox lame
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Plain libboost-dev would pull 1.74, which conflicts with the pinned 1.81 headers.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "deps: installed ${missing[*]}"
