#!/usr/bin/env bash
# What --sound costs a frame of a whole headless run: the demo (whose tune keeps the sound
# generator busy) without and with --sound, run by turns (A B A B ...), each run's CPU time
# (user + sys) per frame, then the medians and ranges and the median of the paired
# differences; and callgrind's instructions per frame for both, from two run lengths so that
# start-up cancels out.
#
#   bash bench/sound_cost.sh [BUILD [PAIRS [FRAMES]]]      (defaults: build 7 6000)
set -eu
build=${1:-build}
pairs=${2:-7}
frames=${3:-6000}
smsemu=$build/smsemu
demo=$build/demo.sms
[ -x "$smsemu" ] && [ -f "$demo" ] || { echo "build $build first (make build)" >&2; exit 1; }

cpu_us_per_frame() { # args...: CPU microseconds a frame of one run
  local t
  t=$( { /usr/bin/time -f '%U %S' "$smsemu" --headless --frames "$frames" "$@" "$demo" \
           >/dev/null; } 2>&1 | tail -n 1)
  awk -v t="$t" -v f="$frames" 'BEGIN { split(t, p, " "); printf "%.3f", (p[1] + p[2]) * 1e6 / f }'
}
# median, min and max of the numbers on standard input
summary() { sort -g | awk '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "median %.2f, range %.2f-%.2f (%d runs)", m, v[1], v[NR], NR }'; }

without="" with="" diffs=""
for _ in $(seq "$pairs"); do
  a=$(cpu_us_per_frame)
  b=$(cpu_us_per_frame --sound)
  without+="$a"$'\n' with+="$b"$'\n'
  diffs+=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b - a }')$'\n'
done
echo "demo, $frames frames a run, CPU time (user + sys) per frame in microseconds:"
echo "  without --sound: $(printf '%s' "$without" | summary)"
echo "  with --sound:    $(printf '%s' "$with" | summary)"
echo "  difference (paired): $(printf '%s' "$diffs" | summary)"

if command -v valgrind >/dev/null; then
  instructions() { # frames args...
    local n=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$smsemu" --headless --frames "$n" \
      "$@" "$demo" 2>&1 >/dev/null | sed -n 's/.*Collected : *//p'
  }
  # Instructions a frame: the difference of a 1,100-frame and a 100-frame run, over 1,000.
  per_frame() { echo $(( ($(instructions 1100 "$@") - $(instructions 100 "$@")) / 1000 )); }
  base=$(per_frame)
  sound=$(per_frame --sound)
  echo "callgrind, instructions per frame: without --sound $base, with $sound," \
       "the sound's $((sound - base))"
fi
