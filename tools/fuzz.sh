#!/usr/bin/env bash
# Fuzzes one target of fuzz/ with libFuzzer under AddressSanitizer and UBSan.
# Usage: tools/fuzz.sh NAME [SECONDS] [LIBFUZZER-OPTIONS...]
#   NAME: config_file, zlib, text, bit_buffer, png, bmp, tiff, jpeg, embedded_profile, obj, mqo,
#   instance_frame, pac_decode, tile_stream or text_property (fuzz/targets.cpp lists them)
# Builds kv_fuzz with clang in build-fuzz/ (installing clang when missing),
# grows build-fuzz/corpus/NAME from the seeds in fuzz/corpus/NAME, and saves a
# crash as build-fuzz/crash-*. Once the fault is mended, copy the crash into
# fuzz/corpus/NAME: the tests replay that folder in every CI run.
# Reproduce one input: KV_FUZZ_TARGET=NAME build-fuzz/fuzz/kv_fuzz FILE
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
name="${1:?usage: tools/fuzz.sh NAME [SECONDS] [LIBFUZZER-OPTIONS...]}"
seconds="${2:-60}"
shift $(($# < 2 ? $# : 2))
"$KV_ROOT/tools/deps.sh" fuzz
build="${KV_FUZZ_BUILD_DIR:-$KV_ROOT/build-fuzz}"
CXX=clang++ cmake -S "$KV_ROOT" -B "$build" -G Ninja -DKV_FUZZ=ON -DKV_SANITIZE=ON -DKV_BENCH=OFF >/dev/null
cmake --build "$build" -j "${KV_JOBS:-$(nproc)}" --target kv_fuzz
mkdir -p "$build/corpus/$name"
# Settings saves sync to disk; a RAM disk keeps them quick.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
cd "$build"
KV_FUZZ_TARGET="$name" exec "$build/fuzz/kv_fuzz" -max_total_time="$seconds" -artifact_prefix="$build/crash-$name-" \
  "$@" "$build/corpus/$name" "$KV_ROOT/fuzz/corpus/$name"
