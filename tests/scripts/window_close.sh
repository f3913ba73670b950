#!/usr/bin/env bash
# The window can always be closed, whatever the cartridge does. On a virtual X server:
#
# - A cartridge that executes reported instructions without end (one message box each, no
#   frame end in sight) is ended by the main window's close button, by SIGTERM, by SIGINT and
#   by SIGHUP within a second, with exit status 0 and its battery save written, and nothing of
#   the program is left: no process in its process group (it runs in one of its own). After
#   SIGKILL nothing is left either.
# - Dismissing a box brings the next report's box: one box per report.
# - A key pressed in the main window while a box is open reaches the joypad before the box
#   returns: the cartridge reads the joypad right after its box and shows what it read.
#
# There is no window manager: the close button's message (WM_DELETE_WINDOW) comes from the
# helper x11_close_window, as a window manager would send it, and focus is moved with xdotool.
#
# usage: window_close.sh XVFB_RUN SMSEMU CLOSE_HELPER
# Exit 77 (skipped) when a tool is missing.
set -u

if [ "${1:-}" != --inside ]; then
  if [ $# -ne 3 ]; then
    echo "usage: $0 XVFB_RUN SMSEMU CLOSE_HELPER" >&2
    exit 2
  fi
  if [ -z "$1" ] || [ ! -x "$1" ]; then
    echo "SKIPPED: xvfb-run is not installed (Debian package xvfb)"
    exit 77
  fi
  for tool in xdotool xwininfo xdpyinfo import pgrep; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is not installed (Debian packages xdotool, x11-utils, imagemagick)"
      exit 77
    fi
  done
  exec "$1" -a -s "-screen 0 800x600x24" bash "$0" --inside "$2" "$3"
fi

smsemu=$2 close_helper=$3
# Job control: every program started here gets a process group of its own, and SIGINT is not
# ignored in it, as it would be for a background command of a script without job control.
set -m
. "$(dirname "$0")/window_lib.sh"
wait_for_display
work=$(mktemp -d)
pid=""
# Whatever happens, nothing started here outlives the test.
cleanup() {
  [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/err" ] && { echo "the program's standard error:"; head -c 2000 "$work/err"; }
  exit 1
}

# A byte written to the cartridge RAM (for a battery save; the RAM mapped, then ROM bank 2 in
# slot 2 again), then 24,564 reported instructions (ED 77) that cost no cycles, then JP 0x0014
# back to them: about 175 million reports a frame, each with its box.
{
  printf '>\010\062\374\377>\001\062\000\200\257\062\374\377>\002\062\377\377\000'
  yes "$(printf '\355w')" | tr -d '\n' | head -c 49128
  printf '\303\024\000\000'
} >"$work/endless.sms"
# DI; a reported DD 76 (one box); IN A,(0xDC) right after it; display on; colour RAM entry 0 =
# what was read (its low six bits, active low: 0x3F white, Up held 0x3E); JR $.
printf '\363\335\166\333\334\107>@\323\277>\201\323\277>\000\323\277>\300\323\277\170\323\276\030\376' \
  >"$work/latch.sms"

running() { # the program has not ended (a zombie has)
  local state
  state=$(ps -o stat= -p "$pid" 2>/dev/null)
  [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}

# Finds the visible windows captioned like the program's: the 256 x 192 one is the main window
# (main), another is a box (box, empty when none is open). The window tree rather than xdotool's
# search: that misses windows whose name is set only in UTF-8, as a box of SDL's was.
find_windows() {
  main="" box=""
  local id info
  for id in $(xwininfo -root -tree 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) "Sega Master System Emulator":.*/\1/p'); do
    info=$(xwininfo -id "$id" 2>/dev/null)
    echo "$info" | grep -q 'Map State: IsViewable' || continue
    if echo "$info" | grep -q -- '-geometry 256x192'; then main=$id; else box=$id; fi
  done
}

# start CARTRIDGE: the program in a process group of its own, until its window and a box show.
# On a loaded machine the virtual server has refused a first client right after another test's
# server went away; a program that ends at once is started again, twice.
start() { # [OPTIONS...] CARTRIDGE
  for _ in 1 2 3; do
    "$smsemu" "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 1 100); do
      find_windows
      [ -n "$main" ] && [ -n "$box" ] && break
      running || break
      sleep 0.1
    done
    if [ -n "$main" ] && [ -n "$box" ]; then
      [ "$(ps -o pgid= -p "$pid" | tr -d ' ')" = "$pid" ] ||
        fail "the program is not the leader of its own process group"
      return 0
    fi
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
    sleep 1
  done
  fail "no window with a message box over it appeared for $*"
}

# ends WHAT STATUS: the program ends within a second of the request made just before, with
# STATUS, and leaves no process in its group.
ends() {
  local t0 ms status left
  t0=$(date +%s%N)
  while running && [ $(($(date +%s%N) - t0)) -lt 1000000000 ]; do sleep 0.02; done
  ms=$((($(date +%s%N) - t0) / 1000000))
  running && fail "$1: the program still runs a second after the request"
  wait "$pid"
  status=$?
  [ "$status" = "$2" ] || fail "$1: the program ended with status $status, not $2"
  left=$(pgrep -g "$pid")
  [ -z "$left" ] && pid=""
  [ -z "$left" ] || fail "$1: processes of the program's group are left: $(ps -o pid,args -p "$(echo $left | tr ' ' ,)")"
  echo "$1: ended after $ms ms, status $status, nothing left"
}

pixel() { import -window "$main" -crop "1x1+$1+$2" -format '%[pixel:p{0,0}]' info:; }

# The close button of the main window, while a box is open.
start "$work/endless.sms"
"$close_helper" "$main" || fail "cannot send the close message"
ends "close button" 0

# SIGHUP (the terminal closed) as SIGTERM: the battery save is written on the way out.
for signal in TERM INT HUP; do
  rm -rf "$work/saves"
  start --battery --save-dir "$work/saves" "$work/endless.sms"
  kill -"$signal" "$pid"
  ends "SIG$signal" 0
  [ "$(head -c 1 "$work/saves/endless.sav" 2>/dev/null | od -An -tu1 | tr -d ' ')" = 1 ] ||
    fail "SIG$signal: no battery save holding the RAM's byte"
done

# SIGKILL ends the program where it stands: the box goes with it.
start "$work/endless.sms"
kill -KILL "$pid"
ends "SIGKILL" 137

# One box per report: dismissing a box brings the next one, in a window of its own.
start "$work/endless.sms"
first=$box
xdotool windowfocus --sync "$first" 2>/dev/null
xdotool key Return
for _ in $(seq 1 50); do
  find_windows
  [ -n "$box" ] && [ "$box" != "$first" ] && break
  sleep 0.1
done
[ -n "$box" ] && [ "$box" != "$first" ] || fail "no new box after the first was dismissed"
running || fail "the program ended when a box was dismissed"
kill -TERM "$pid"
ends "SIGTERM after a dismissed box" 0

# A key that arrives while the box is open reaches the joypad at once. The box is dismissed
# with a click on OK while Up is still held: moving the focus would let the key go.
start "$work/latch.sms"
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool keydown Up
sleep 0.5
info=$(xwininfo -id "$box")
width=$(echo "$info" | sed -n 's/^ *Width: *//p')
height=$(echo "$info" | sed -n 's/^ *Height: *//p')
xdotool mousemove --window "$box" $((width / 2)) $((height - 30)) click 1
xdotool keyup Up
shown=""
for _ in $(seq 1 50); do
  shown=$(pixel 128 96)
  [ "$shown" = "srgb(170,255,255)" ] && break
  sleep 0.1
done
[ "$shown" = "srgb(170,255,255)" ] ||
  fail "the joypad read right after the box shows $shown, not Up held (srgb(170,255,255))"
"$close_helper" "$main"
ends "close button without a box" 0

echo "window close ok: a box per report; the close button, SIGTERM, SIGINT and SIGHUP end the program"
echo "within a second while a box is open, with nothing left; keys reach the joypad meanwhile"
