# Shared by run.sh, test.sh and bench.sh: install what is missing, configure and
# build in build/ (or $KV_BUILD_DIR) with ccache keyed to this checkout's root,
# so that a clone in another folder reuses the cache.
set -euo pipefail

KV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KV_BUILD_DIR="${KV_BUILD_DIR:-$KV_ROOT/build}"

export CCACHE_BASEDIR="$KV_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

kv_build() {
  "$KV_ROOT/tools/deps.sh"
  local jobs="${KV_JOBS:-$(nproc)}"
  cmake -S "$KV_ROOT" -B "$KV_BUILD_DIR" -G Ninja "$@" >/dev/null
  cmake --build "$KV_BUILD_DIR" -j "$jobs"
}
