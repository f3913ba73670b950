#!/bin/bash
# Runs one fuzz target for a while on its corpus: build-fuzz/corpus/MODE (grows, kept between
# runs) plus the seeds. A crash, a hang (over 10 s for one input) or a sanitizer report stops
# it with a non-zero status and leaves the input in build-fuzz/artifacts/MODE/; minimize it
# with
#   build-fuzz/sms_fuzz_MODE -minimize_crash=1 -runs=10000 -exact_artifact_path=OUT INPUT
# and keep it in tests/fuzz_regressions/MODE-NAME.bin, where the app tests replay it.
#
# Usage: fuzz/run.sh cartridge|events|state SECONDS [more libFuzzer options]
# Build first with fuzz/build.sh and fuzz/seeds.sh (fuzz/smoke.sh does both).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SMS_FUZZ_BUILD:-$root/build-fuzz}
mode=${1:?usage: fuzz/run.sh cartridge|events|state SECONDS [options]}
seconds=${2:?usage: fuzz/run.sh cartridge|events|state SECONDS [options]}
shift 2
case $mode in cartridge | events | state) ;; *) echo "fuzz/run.sh: unknown mode '$mode'" >&2; exit 2 ;; esac

corpus=${SMS_FUZZ_CORPUS:-$build/corpus/$mode}
artifacts=$build/artifacts/$mode
mkdir -p "$corpus" "$artifacts"
# Cartridges: 96 KB, six pages, enough for the paging registers to choose among, small enough
# to mutate. States: a whole state and a little more.
if [ "$mode" = state ]; then
  limits=(-max_len=200000)
else
  limits=(-max_len=98315 -dict="$root/fuzz/cartridge.dict")
fi
exec "$build/sms_fuzz_$mode" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  "${limits[@]}" -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "$@" "$corpus" "$build/seeds/$mode"
