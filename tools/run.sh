#!/usr/bin/env bash
# Installs what is missing, builds, and starts kovrin+ (under xvfb-run when
# there is no display). Usage: tools/run.sh [FILE]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kv_build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$KV_BUILD_DIR/app/kovrin" "$@"
fi
exec "$KV_BUILD_DIR/app/kovrin" "$@"
