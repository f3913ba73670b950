#!/usr/bin/env bash
# The sound through the real audio path: the SDL window on a virtual X server with SDL's
# "disk" audio driver, which plays into a file at the device's pace (512 samples every
# 10 ms or so), measured afterwards with audio_probe.
#
# 1. The demo with --sound for about four seconds: the captured stream holds its tune, that
#    is it is not silent and its strongest component is the opening bars' bass, A at 110 Hz,
#    and it ends in silence (the close fades out). The window plays 19.94 ms of the console's
#    time every 19 ms (4.9 % high), and the queue follows the disk driver's clock, which
#    sleeps whole milliseconds and runs late on a loaded machine: the A is looked for within
#    15 % either way, where no other note of the tune's opening lies (the melody starts at
#    392 Hz).
# 2. A cartridge whose tone runs on while the debug trap's box is open (--debug-trap): the
#    stream falls silent with a fade while the box is open and the tone comes back after it.
# 3. Without an audio device one line on standard error says so and the program runs on.
# With SMSEMU_AUDIO_STATS=1 the program prints the live queue's figures when it ends; they
# are shown here.
#
# usage: sound_window.sh XVFB_RUN SMSEMU DEMO_ROM BOX_ROM AUDIO_PROBE OUT_DIR
# Exit 77 (skipped) when a tool or a cartridge is missing. Recordings are left in OUT_DIR.
set -u

if [ "${1:-}" != --inside ]; then
  if [ $# -ne 6 ]; then
    echo "usage: $0 XVFB_RUN SMSEMU DEMO_ROM BOX_ROM AUDIO_PROBE OUT_DIR" >&2
    exit 2
  fi
  xvfb_run=$1
  if [ -z "$xvfb_run" ] || [ ! -x "$xvfb_run" ]; then
    echo "SKIPPED: xvfb-run is not installed (Debian package xvfb)"
    exit 77
  fi
  for tool in xdotool xdpyinfo xwininfo; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is not installed (Debian packages xdotool, x11-utils)"
      exit 77
    fi
  done
  for rom in "$3" "$4"; do
    if [ ! -f "$rom" ]; then
      echo "SKIPPED: no cartridge at $rom (assembled with pasmo)"
      exit 77
    fi
  done
  exec "$xvfb_run" -a -s "-screen 0 640x480x24" bash "$0" --inside "$2" "$3" "$4" "$5" "$6"
fi

smsemu=$2 demo=$3 box_rom=$4 probe=$5 out_dir=$6
# xvfb-run can hand over before a loaded machine's server takes connections: wait for it.
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
mkdir -p "$out_dir"
export SDL_AUDIODRIVER=disk SMSEMU_AUDIO_STATS=1
pid=""
# Whatever happens, the emulator started here does not outlive the test.
stop_emulator() {
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -KILL "$pid" 2>/dev/null
  pid=""
}
trap stop_emulator EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
title='^Sega Master System Emulator$'

# start RAW ARGS...: starts the emulator playing into RAW, its standard error into RAW.err;
# sets pid and id (the window). On a loaded machine the virtual server has refused a first
# client right after another test's server went away: a program that ends at once without a
# window is started again, twice.
start() {
  local raw=$1
  shift
  for _ in 1 2 3; do
    rm -f "$raw"
    SDL_DISKAUDIOFILE=$raw "$smsemu" "$@" 2>"$raw.err" &
    pid=$!
    id=""
    for _ in $(seq 1 100); do
      id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)
      [ -n "$id" ] && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    stop_emulator
    sleep 1
  done
  fail "no window captioned 'Sega Master System Emulator' appeared"
}
# Asks the program to close (SIGTERM is the window's close box) and checks it ended cleanly.
close() { # raw
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" = 0 ] || fail "the emulator ended with status $status after the close request: $(cat "$1.err")"
  grep 'audio:' "$1.err"
}
# figure NAME FILE: a figure audio_probe printed.
figure() { sed -n "s/^$1=//p" "$2"; }
# check EXPRESSION MESSAGE: EXPRESSION (awk, over the figures as variables) holds.
check() {
  awk "BEGIN { exit !($1) }" || fail "$2"
}

# 1. The demo's tune.
raw=$out_dir/sound_demo.raw
start "$raw" --sound "$demo"
shown=$(date +%s.%N)
sleep 4
asked=$(date +%s.%N)
close "$raw"
# The share of its 19 ms pace the window kept: a sanitizer build on a loaded machine runs its
# frames slower than that, and the sound then plays slower and lower with them.
frames=$(sed -n 's/.*audio: frames \([0-9]*\),.*/\1/p' "$raw.err")
speed=$(awk -v f="${frames:-0}" -v a="$shown" -v b="$asked" 'BEGIN { printf "%.2f", f * 0.019 / (b - a) }')
"$probe" "$raw" --seconds 1.5 >"$raw.txt" || fail "audio_probe failed on $raw"
cat "$raw.txt"
samples=$(figure samples "$raw.txt")
onset=$(figure onset "$raw.txt")
rms=$(figure rms "$raw.txt")
peak=$(figure peak_hz "$raw.txt")
last=$(figure last "$raw.txt")
[ "$onset" != none ] && [ -n "$onset" ] || fail "the demo's stream is silent ($samples samples)"
check "$samples >= 3 * 48000" "less than 3 s reached the device ($samples samples)"
check "$rms >= 1000" "the demo's tune is too quiet (RMS $rms)"
if awk "BEGIN { exit !($speed >= 0.8) }"; then
  check "$peak >= 93.5 && $peak <= 126.5" \
    "the strongest component is at $peak Hz, not the bass's A (110 Hz, within 15 %)"
else
  echo "the window kept only $speed of its pace here, and the sound follows it: its pitch" \
       "($peak Hz) is not checked"
fi
[ "$last" = 0 ] || fail "the stream does not end in silence (last sample $last)"

# 2. Silence while a box is open.
raw=$out_dir/sound_box.raw
start "$raw" --sound --debug-trap "$box_rom"
box=""
for _ in $(seq 1 100); do
  # The box has the window's caption too, but not its 256 x 192 size.
  for id in $(xwininfo -root -tree |
              sed -n 's/^ *\(0x[0-9a-f]*\) "Sega Master System Emulator":.*/\1/p'); do
    info=$(xwininfo -id "$id" 2>/dev/null)
    echo "$info" | grep -q 'Map State: IsViewable' || continue
    echo "$info" | grep -q -- '-geometry 256x192' || box=$id
  done
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "the debug trap's box did not appear"
sleep 1
xdotool key --window "$box" Return 2>/dev/null
sleep 1.5
close "$raw"
"$probe" "$raw" >"$raw.txt" || fail "audio_probe failed on $raw"
cat "$raw.txt"
gap=$(figure gap "$raw.txt")
before=$(figure before_gap "$raw.txt")
steady=$(figure steady "$raw.txt")
after=$(figure after_gap "$raw.txt")
last=$(figure last "$raw.txt")
check "$gap >= 0.5" "no silence of half a second or more while the box was open (longest $gap s)"
check "$steady >= 3000" "the tone before the box is too quiet (peak $steady)"
# The fade takes 4 ms: its last millisecond is at most a quarter of the level; a sound cut off
# would still be at full level there.
check "$before <= $steady / 2" \
  "the sound stopped without fading out for the box (peak $before in its last 1 ms, $steady before)"
check "$after >= 1000" "the tone did not come back after the box (RMS $after)"
[ "$last" = 0 ] || fail "the stream does not end in silence (last sample $last)"

# 3. No audio device: one line says so, and the program runs on silent and ends cleanly.
raw=$out_dir/sound_none.raw
SDL_AUDIODRIVER=no-such-driver start "$raw" --sound "$demo"
sleep 1
close "$raw"
lines=$(grep -c 'no sound' "$raw.err")
[ "$lines" = 1 ] || fail "without an audio device: $lines lines about it, not 1: $(cat "$raw.err")"

echo "PASS: the demo's tune reached the device (strongest at $peak Hz); silent for $gap s" \
     "while the box was open, faded, and back after it; without a device, one line and silence"
