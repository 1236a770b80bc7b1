#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kv_build "$@"
cd "$KV_BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${KV_JOBS:-$(nproc)}"
