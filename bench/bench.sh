#!/bin/bash
# make bench: builds the optimized build and prints one table of the speed figures, each with
# how it was measured. CPU time is user + system seconds of the whole process (GNU time), the
# median of RUNS runs with the range beside it; the benchmark library's own figures follow.
#
# The compiler tuning's row compares with a second optimized build without it (BUILD_DIR-untuned,
# the CP/M runner only).
#
#   bench/bench.sh [BUILD_DIR]        RUNS=5 by default; SMS_TESTDATA_DIR as for the tests
set -euo pipefail
build=${1:-build}
untuned=$build-untuned
runs=${RUNS:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
data=${SMS_TESTDATA_DIR:-$here/../shared/testdata}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSMS_TUNED=ON -DSMS_WERROR=ON > /dev/null
cmake --build "$build" -j "${JOBS:-2}" --target smsemu cpm-run z80_bench vdp_bench machine_bench \
  demo_cartridge test_roms > /dev/null

# the CPU seconds of one run of a command
cpu_time() {
  local t
  t=$(mktemp)
  /usr/bin/time -f "%U %S" -o "$t" "$@" > /dev/null 2>&1
  awk '{ printf "%.3f\n", $1 + $2 }' "$t"
  rm -f "$t"
}

# median and range of the numbers on standard input
median_range() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%8.3f s  (%.3f-%.3f)", m, v[1], v[NR] }'
}

# median and range of the CPU seconds of `runs` runs of a command
cpu_times() {
  for _ in $(seq "$runs"); do cpu_time "$@"; done | median_range
}

row() {  # name, how, command...
  local name=$1 how=$2
  shift 2
  printf "%-28s %-34s %s\n" "$name" "$(cpu_times "$@")" "$how"
}

printf "%-28s %-34s %s\n" "figure" "CPU time, median (range)" "how"
if [ -f "$data/z80/zexdoc.com" ]; then
  row "ZEXDOC, W200" "cpm-run --max-cycles 200000000" \
    "$build/cpm-run" --max-cycles 200000000 "$data/z80/zexdoc.com"
  row "ZEXDOC, full" "cpm-run zexdoc.com" "$build/cpm-run" "$data/z80/zexdoc.com"
  row "ZEXDOC, full, --hardware" "cpm-run --hardware zexdoc.com" \
    "$build/cpm-run" --hardware "$data/z80/zexdoc.com"
  # What the compiler tuning (SMS_TUNED) buys: the same slice on both builds, by turns, so
  # that a change in the machine's load falls on both alike.
  cmake -S "$here" -B "$untuned" -DCMAKE_BUILD_TYPE=Release -DSMS_TUNED=OFF -DSMS_WERROR=ON \
    > /dev/null
  cmake --build "$untuned" -j "${JOBS:-2}" --target cpm-run > /dev/null
  for profile in "" --hardware; do
    tuned_times=$(mktemp)
    untuned_times=$(mktemp)
    for _ in $(seq "$runs"); do
      cpu_time "$build/cpm-run" $profile --max-cycles 10000000000 "$data/z80/zexdoc.com" \
        >> "$tuned_times"
      cpu_time "$untuned/cpm-run" $profile --max-cycles 10000000000 "$data/z80/zexdoc.com" \
        >> "$untuned_times"
    done
    name="W10000${profile:+ hw}"
    printf "%-28s %-34s %s\n" "$name, tuned" "$(median_range < "$tuned_times")" \
      "cpm-run ${profile:+$profile }--max-cycles 10000000000, by turns"
    printf "%-28s %-34s %s\n" "$name, untuned" "$(median_range < "$untuned_times")" \
      "the same, $untuned (SMS_TUNED=OFF)"
    printf "%-28s %-34s %s\n" "$name, tuned / untuned" \
      "$(paste "$tuned_times" "$untuned_times" | awk '{ printf "%.3f\n", $1 / $2 }' |
        median_range | sed 's/ s / x /')" "CPU time of each tuned run over its untuned one"
    rm -f "$tuned_times" "$untuned_times"
  done
  if command -v valgrind > /dev/null; then
    for profile in "" --hardware; do
      refs=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/cpm-run" $profile \
        --max-cycles 200000000 "$data/z80/zexdoc.com" 2>&1 | awk '/Collected/ { print $4 }')
      printf "%-28s %-34s %s\n" "W200 ${profile:-specified}" \
        "$(awk -v r="$refs" 'BEGIN { printf "%.3f host instr./cycle", r / 200000000 }')" \
        "callgrind, cpm-run ${profile:+$profile }--max-cycles 200000000"
    done
  fi
else
  echo "(no $data/z80/zexdoc.com: the CP/M rows are left out)"
fi
for rom in "$build/demo.sms" "$build/roms/testcard.sms" "$build/roms/busy.sms" \
  "$build/roms/vblank_poll.sms"; do
  name=$(basename "$rom" .sms)
  row "3000 frames, $name" "smsemu --headless --frames 3000" \
    "$build/smsemu" --headless --frames 3000 "$rom"
  row "3000 frames, $name, hw" "smsemu --hardware --headless ..." \
    "$build/smsemu" --hardware --headless --frames 3000 "$rom"
done
# What the FM unit costs: the FM detection cartridge (a note held on the unit) with --sound,
# without and with --fm, by turns; then each pair's difference per frame over a frame's time
# (1 / 59.92 s at NTSC).
fm_rom="$build/roms/fm_detect.sms"
if [ -f "$fm_rom" ]; then
  without_fm=$(mktemp)
  with_fm=$(mktemp)
  for _ in $(seq "$runs"); do
    cpu_time "$build/smsemu" --hardware --sound --headless --frames 3000 "$fm_rom" >> "$without_fm"
    cpu_time "$build/smsemu" --hardware --sound --fm --headless --frames 3000 "$fm_rom" \
      >> "$with_fm"
  done
  printf "%-28s %-34s %s\n" "3000 frames, fm_detect, hw" "$(median_range < "$without_fm")" \
    "smsemu --hardware --sound --headless ..., by turns"
  printf "%-28s %-34s %s\n" "3000 frames, fm_detect, --fm" "$(median_range < "$with_fm")" \
    "the same with --fm"
  printf "%-28s %-34s %s\n" "FM unit / frame time" \
    "$(paste "$without_fm" "$with_fm" | awk '{ printf "%.3f\n", ($2 - $1) / 3000 * 59.92 }' |
      median_range | sed 's/ s / x /')" "(--fm minus without) CPU time a frame, over 1/59.92 s"
  rm -f "$without_fm" "$with_fm"
fi
echo
echo "== z80_bench (emulated cycles per host second)"
"$build/bench/z80_bench" --benchmark_min_time=0.5 2>/dev/null | grep -v '^-' || true
echo "== machine_bench"
"$build/bench/machine_bench" --benchmark_min_time=0.5 2>/dev/null | grep -v '^-' || true
echo "== vdp_bench (the render benchmark)"
"$build/bench/vdp_bench" --benchmark_min_time=0.5 2>/dev/null | grep -v '^-' || true
