#!/usr/bin/env bash
# The one list of Debian packages kovrin+ needs to build, test and run.
# Installs only what is missing; runs apt-get update at most once, and only
# when something has to be installed. Usage: tools/deps.sh [fuzz]
# ("fuzz" adds clang and its libFuzzer, which only tools/fuzz.sh needs).
set -euo pipefail

PACKAGES=(
  # compiler and build tools
  g++ cmake ninja-build ccache pkg-config
  # user interface
  qt6-base-dev libgl-dev
  # image, compression, colour, XML, scripting, formatting
  libpng-dev zlib1g-dev libsnappy-dev liblcms2-dev libtinyxml2-dev
  liblua5.1-0-dev libboost-dev libjpeg62-turbo-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the blend kernels' benchmark compares with this library (bench/ only)
  libpixman-1-dev
  # Japanese and Chinese texts, a display for headless runs
  fonts-noto-cjk fonts-dejavu-core xvfb xauth
  # the smoke tests' X client (tests/smoke/kv_xwin), with the test extension
  libx11-dev libxtst-dev
)
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
