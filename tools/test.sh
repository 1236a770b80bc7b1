#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
# Usage: tools/test.sh [--sanitize] [CMAKE-ARGS...]
# --sanitize builds in build-asan/ (or $KV_BUILD_DIR) with AddressSanitizer and
# UndefinedBehaviorSanitizer and without the benchmarks; any report fails its test.
if [ "${1:-}" = "--sanitize" ]; then
  shift
  export KV_BUILD_DIR="${KV_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-asan}"
  set -- -DKV_SANITIZE=ON -DKV_BENCH=OFF "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kv_build "$@"
cd "$KV_BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${KV_JOBS:-$(nproc)}"
