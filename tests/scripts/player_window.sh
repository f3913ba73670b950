#!/usr/bin/env bash
# The player's window on a virtual X server: --scale 2 opens a 512 x 384 window; after a
# resize the picture stays a whole multiple of 256 x 192, centred between black bars; F11 and
# Alt+Enter switch fullscreen (scale 3 on an 800 x 600 screen); F5 saves a state and F7 brings
# it back after a press changed the picture; Tab held runs well past the console's pace; F12
# writes the picture as a PNG into the pictures folder. Fullscreen needs a window manager to
# grant it; evilwm, a minimal one, is started for that part only.
#
# The cartridge (tests/roms/player_latch.asm) shows colour 3 + 5 x count as its whole picture,
# the count going up by one at each press of button 1 (Z): red, then green.
#
# First, the demo cartridge with --play, at the largest scale that fits: its title and help
# bars, which stay still, are the headless picture's pixels each made a 3 x 3 square, exactly.
#
# usage: player_window.sh XVFB_RUN SMSEMU LATCH_ROM DEMO_ROM OUT_DIR
# Exit 77 (skipped) when a tool is missing. Captures are left in OUT_DIR.
set -u

if [ "${1:-}" != --inside ]; then
  if [ $# -ne 5 ]; then
    echo "usage: $0 XVFB_RUN SMSEMU LATCH_ROM DEMO_ROM OUT_DIR" >&2
    exit 2
  fi
  if [ -z "$1" ] || [ ! -x "$1" ]; then
    echo "SKIPPED: xvfb-run is not installed (Debian package xvfb)"
    exit 77
  fi
  for tool in xdotool xdpyinfo xwininfo import convert compare evilwm; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is not installed (Debian packages xdotool, x11-utils, imagemagick, evilwm)"
      exit 77
    fi
  done
  exec "$1" -a -s "-screen 0 800x600x24" bash "$0" --inside "$2" "$3" "$4" "$5"
fi

smsemu=$2 rom=$3 demo=$4 out_dir=$5
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
for cartridge in "$rom" "$demo"; do
  [ -f "$cartridge" ] || { echo "SKIPPED: no cartridge at $cartridge (needs pasmo)"; exit 77; }
done
mkdir -p "$out_dir"
work=$(mktemp -d)
pid=""
wm=""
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
trap 'stop_emulator; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

red="srgb(255,0,0)"
green="srgb(0,170,0)"
black="srgb(0,0,0)"

export HOME=$work/home
unset XDG_DATA_HOME XDG_PICTURES_DIR
mkdir -p "$HOME"
cp "$rom" "$work/latch.sms"

# start ARGS...: the program with ARGS; sets pid and id (its window). On a loaded machine the
# virtual server has refused a first client right after another test's server went away: a
# program that ends at once without a window is started again.
start() {
  for _ in 1 2 3; do
    "$smsemu" "$@" &
    pid=$!
    id=""
    for _ in $(seq 1 100); do
      id=$(xdotool search --onlyvisible --name '^Sega Master System Emulator' 2>/dev/null | head -n 1)
      [ -n "$id" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$id" ] && break
    stop_emulator
    sleep 1
  done
  [ -n "$id" ] || fail "no window captioned 'Sega Master System Emulator' appeared"
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id" ||
    fail "cannot give the window the keyboard focus"
}

size() { xwininfo -id "$id" | sed -n 's/^ *Width: *\([0-9]*\)/\1/p;s/^ *Height: *\([0-9]*\)/\1/p' | paste -sd x; }
pixel() { import -window "$id" -crop "1x1+$1+$2" -format '%[pixel:p{0,0}]' info: 2>/dev/null; }
# wait_until WHAT COMMAND...: COMMAND succeeds within about ten seconds.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 1 100); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what"
}
is_size() { [ "$(size)" = "$1" ]; }
is_pixel() { [ "$(pixel "$1" "$2")" = "$3" ]; }
title_has() { xdotool getwindowname "$id" 2>/dev/null | grep -q -- "$1"; }
press() { xdotool keydown "$1" && sleep 0.3 && xdotool keyup "$1"; }
# The picture fills (X, Y) to (X2, Y2) inclusive with COLOUR and no more: black just outside.
picture_at() { # x y x2 y2 colour
  is_pixel "$1" "$2" "$5" && is_pixel "$3" "$4" "$5" &&
    { [ "$1" = 0 ] || is_pixel $(($1 - 1)) "$2" "$black"; } &&
    { [ "$2" = 0 ] || is_pixel "$1" $(($2 - 1)) "$black"; } &&
    { [ "$3" = "$6" ] || is_pixel $(($3 + 1)) "$4" "$black"; }
}

# 0. --play, pixel-exact: the demo's still bars at scale 3 against the headless picture
#    of the same profile (--play brings --hardware).
"$smsemu" --headless --hardware --frames 60 --screenshot "$work/demo_ref.png" "$demo" >/dev/null ||
  fail "headless reference run of the demo failed"
convert "$work/demo_ref.png" -sample 300% "$work/demo_ref3.png"
# --play picks the largest scale that fits the 800 x 600 screen: 3.
start --play "$demo"
wait_until "--play's window is $(size), not 768x576" is_size 768x576
bars_exact() {
  import -window "$id" "$out_dir/player_demo_x3.png" 2>/dev/null &&
    [ "$(compare -metric AE "$out_dir/player_demo_x3.png[768x72+0+0]" \
         "$work/demo_ref3.png[768x72+0+0]" null: 2>&1)" = 0 ] &&
    [ "$(compare -metric AE "$out_dir/player_demo_x3.png[768x72+0+504]" \
         "$work/demo_ref3.png[768x72+0+504]" null: 2>&1)" = 0 ]
}
wait_until "the demo's bars at scale 3 are not the headless pixels made 3 x 3" bars_exact
stop_emulator

start --scale 2 --player-keys --save-dir "$work/saves" "$work/latch.sms"

# 1. --scale 2: twice the size, the picture filling it.
wait_until "the window is $(size), not 512x384" is_size 512x384
wait_until "the picture does not fill the 512 x 384 window" picture_at 0 0 511 383 "$red" 511

# 2. Resized to 700 x 500: scale 2 still, centred: x 94-605, y 58-441, black around.
xdotool windowsize "$id" 700 500
wait_until "the window did not take 700 x 500 (it is $(size))" is_size 700x500
wait_until "after the resize the picture is not at 94,58-605,441 between black bars" \
  picture_at 94 58 605 441 "$red" 699
import -window "$id" "$out_dir/player_resized.png" 2>/dev/null

# 3. F5 saves, Z changes the picture, F7 brings the saved one back.
press F5
wait_until "the title does not say the state was saved: $(xdotool getwindowname "$id")" \
  title_has "state 1 saved"
[ -s "$work/saves/latch.state1" ] || fail "no state file $work/saves/latch.state1"
press z
wait_until "Z did not step the counter (pixel $(pixel 300 250))" is_pixel 300 250 "$green"
press F7
wait_until "F7 did not bring back the saved picture (pixel $(pixel 300 250))" \
  is_pixel 300 250 "$red"
wait_until "the title does not say the state was loaded" title_has "state 1 loaded"

# 4. Tab held: the frames of two seconds, counted by two states, far more than paced.
frames_in() { # state file: the frame counter is its last eight bytes
  local size
  size=$(stat -c %s "$1")
  od -An -t u8 -j $((size - 8)) -N 8 "$1" | tr -d ' '
}
press F8
wait_until "F8 did not choose slot 2" title_has "slot 2"
xdotool keydown Tab
t0=$(date +%s%N)
wait_until "the title does not show fast-forward" title_has "fast-forward"
press F5
sleep 2
press F8
press F5
stop=$(date +%s%N)
xdotool keyup Tab
wait_until "the second state was not saved" title_has "state 3 saved"
fast=$(($(frames_in "$work/saves/latch.state3") - $(frames_in "$work/saves/latch.state2")))
ms=$(((stop - t0) / 1000000))
# Paced, the console runs at most 1000 / 19 frames a second. A build that cannot run much
# faster than that even headless (the sanitizer build on a busy machine) cannot show it.
paced=$((ms * 1000 / 19 / 1000))
headless=$("$smsemu" --headless --frames 300 "$work/latch.sms" | sed -n 's/.* fps=\([0-9]*\).*/\1/p')
echo "fast-forward: $fast frames in about $ms ms (paced: at most $paced; headless: $headless a second)"
if [ "${headless:-0}" -ge 200 ]; then
  [ "$fast" -gt $((paced * 3 / 2)) ] || fail "Tab held ran $fast frames in $ms ms, not faster than paced"
else
  echo "fast-forward's speed not judged: this build runs only $headless frames a second headless"
fi
wait_until "the title still shows fast-forward after Tab" sh -c "! xdotool getwindowname $id | grep -q fast-forward"

# 5. F12: the picture as it is, 256 x 192, named after the cartridge.
press F12
wait_until "no screenshot in $HOME/Pictures/smsemu" sh -c "ls '$HOME'/Pictures/smsemu/latch-*.png >/dev/null 2>&1"
shot=$(ls "$HOME"/Pictures/smsemu/latch-*.png | head -n 1)
cp "$shot" "$out_dir/player_f12.png"
[ "$(convert "$shot" -format '%wx%h' info:)" = 256x192 ] || fail "the screenshot is not 256 x 192"
[ "$(convert "$shot" -crop 1x1+128+96 -format '%[pixel:p{0,0}]' info:)" = "$red" ] ||
  fail "the screenshot does not show the picture"

# 6. F11: fullscreen, scale 3 on 800 x 600 (768 x 576 at 16,12); F11 again: back; Alt+Enter.
# Fullscreen is the window manager's to grant: a minimal one is started for this part.
evilwm >/dev/null 2>&1 &
wm=$!
sleep 1
kill -0 "$wm" 2>/dev/null || fail "the window manager evilwm did not start"
xdotool mousemove --window "$id" 100 100
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
press F11
wait_until "F11 did not make the window fullscreen (it is $(size))" is_size 800x600
wait_until "fullscreen, the picture is not at 16,12-783,587" picture_at 16 12 783 587 "$red" 799
import -window "$id" "$out_dir/player_fullscreen.png" 2>/dev/null
press F11
wait_until "a second F11 did not leave fullscreen (it is $(size))" sh -c "[ \"\$(xwininfo -id $id | sed -n 's/^ *Width: *//p')\" != 800 ]"
xdotool key alt+Return
wait_until "Alt+Enter did not make the window fullscreen (it is $(size))" is_size 800x600

kill -TERM "$pid"
wait "$pid"
status=$?
pid=""
[ "$status" = 0 ] || fail "the emulator ended with status $status after the close request"
echo "PASS: scaled, letterboxed after a resize, F5/F7, Tab, F12, F11 and Alt+Enter"
