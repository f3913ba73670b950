#!/bin/bash
# The fuzz smoke run for `make test`: builds the fuzz targets (unless SMS_FUZZ_BUILT is set),
# replays every kept crash input of tests/fuzz_regressions/, then fuzzes each target for a
# third of SMS_FUZZ_SECONDS (default 60) from its seeds into a fresh corpus. Exits non-zero on any crash, hang or sanitizer
# report; the input that did it is in build-fuzz/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SMS_FUZZ_BUILD:-$root/build-fuzz}
export SMS_FUZZ_BUILD=$build
seconds=${SMS_FUZZ_SECONDS:-60}

# SMS_FUZZ_BUILT=1: the targets are built already (the sanitizer build holds them).
if [ -z "${SMS_FUZZ_BUILT:-}" ]; then "$root/fuzz/build.sh"; fi
"$root/fuzz/seeds.sh" "$build"

status=0
for mode in cartridge events state; do
  inputs=("$root"/tests/fuzz_regressions/"$mode"-*)
  if [ -e "${inputs[0]}" ]; then
    echo "== replaying ${#inputs[@]} kept $mode inputs"
    "$build/sms_fuzz_$mode" -timeout=10 "${inputs[@]}" >"$build/replay-$mode.log" 2>&1 || {
      echo "fuzz smoke: a kept $mode input fails again; see $build/replay-$mode.log" >&2
      status=1
    }
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for mode in cartridge events state; do
  echo "== fuzzing $mode for $((seconds / 3)) s"
  mkdir -p "$work/$mode"
  if SMS_FUZZ_CORPUS=$work/$mode "$root/fuzz/run.sh" "$mode" $((seconds / 3)) \
    >"$build/smoke-$mode.log" 2>&1; then
    grep -E 'DONE +cov|stat::number_of_executed_units' "$build/smoke-$mode.log" || true
  else
    echo "fuzz smoke: $mode fuzzer found a fault; see $build/smoke-$mode.log" >&2
    tail -40 "$build/smoke-$mode.log" >&2
    status=1
  fi
done
exit $status
