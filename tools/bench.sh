#!/usr/bin/env bash
# Builds and runs the benchmark programs. Usage: tools/bench.sh [NAME-FILTER]
# e.g. tools/bench.sh nrun runs bench_nrun only.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kv_build -DKV_BENCH=ON
echo "cores: $(nproc)"
for b in "$KV_BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
