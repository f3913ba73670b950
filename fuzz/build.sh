#!/bin/bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined sanitizers) and their seed
# cartridges into build-fuzz/ (or $SMS_FUZZ_BUILD), leaving every other build alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SMS_FUZZ_BUILD:-$root/build-fuzz}
cxx=${SMS_FUZZ_CXX:-clang++}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz/build.sh: $cxx not found (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 1
fi
runtime="$("$cxx" -print-runtime-dir 2>/dev/null || true)/libclang_rt.fuzzer-$(uname -m).a"
if [ ! -f "$runtime" ]; then
  echo "fuzz/build.sh: no libFuzzer runtime for $cxx ($runtime); Debian package libclang-rt-14-dev" >&2
  exit 1
fi
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j "${JOBS:-2}"
