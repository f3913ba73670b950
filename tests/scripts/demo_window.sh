#!/usr/bin/env bash
# End-to-end check of the demo cartridge in the real SDL window, on a virtual X server.
#
# The window's picture is compared with a headless run of the same cartridge. The demo's
# title bar (lines 0-23) and help bar (lines 168-191) stay the same from the first shown
# frame on until a key is pressed, whatever frame the capture happens to catch, so those
# regions must match exactly; the playfield between them scrolls and is only looked at for
# the player. Then keys are pressed with xdotool: Z must turn the player and the status
# bar's swatch from cyan to yellow (and the bars must then match a headless run with Z held),
# and Right must move the player to the right and change the status line's X.
#
# usage: demo_window.sh XVFB_RUN SMSEMU DEMO_ROM OUT_DIR
# Exit 77 (skipped) when a tool is missing. Captures are left in OUT_DIR.
set -u

if [ "${1:-}" != --inside ]; then
  if [ $# -ne 4 ]; then
    echo "usage: $0 XVFB_RUN SMSEMU DEMO_ROM OUT_DIR" >&2
    exit 2
  fi
  xvfb_run=$1
  if [ -z "$xvfb_run" ] || [ ! -x "$xvfb_run" ]; then
    echo "SKIPPED: xvfb-run is not installed (Debian package xvfb)"
    exit 77
  fi
  for tool in xdotool xdpyinfo import convert compare; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is not installed (Debian packages xdotool, x11-utils, imagemagick)"
      exit 77
    fi
  done
  # 24-bit colour, so the captured pixels are exactly the emulator's colours.
  exec "$xvfb_run" -a -s "-screen 0 640x480x24" bash "$0" --inside "$2" "$3" "$4"
fi

smsemu=$2 rom=$3 out_dir=$4
. "$(dirname "$0")/window_lib.sh"
wait_for_display
mkdir -p "$out_dir"
trap stop_emulator EXIT
[ -f "$rom" ] || fail "no demo cartridge at $rom (built by the demo_cartridge target; needs pasmo)"

TOP=256x24+0+0        # title and status line, down to the rule
STATUS=232x8+0+8      # the status line's text, left of the swatch
BOTTOM=256x24+0+168   # rule and help text
cyan=00FFFF
yellow=FFFF00

same_region() { # picture picture region
  [ "$(compare -metric AE "$1[$3]" "$2[$3]" null: 2>&1)" = 0 ]
}
pixel_hex() {
  convert "$1[1x1+$2+$3]" -depth 8 -format '%[hex:p{0,0}]' info: 2>/dev/null
}
# Left edge of the player's body colour in the playfield, or "none".
body_left() { # picture colour
  local box
  box=$(convert "$1" -crop 256x144+0+24 +repage -fill black +opaque "#$2" -format '%@' info: \
        2>/dev/null)
  if [[ $box =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+[0-9]+$ ]] && [ "${BASH_REMATCH[1]}" != 0 ]; then
    echo "${BASH_REMATCH[2]}"
  else
    echo none
  fi
}
capture() { # file
  import -window "$id" "$1" 2>/dev/null
}
# Captures the window into FILE until CONDITION (a command run with FILE appended) holds,
# for at most about 10 seconds.
wait_for() { # file condition...
  local file=$1
  shift
  for _ in $(seq 1 50); do
    if capture "$file" && "$@" "$file"; then return 0; fi
    sleep 0.2
  done
  return 1
}
# Holds a key down for 0.4 s: long enough for the emulator to see it at one of its frame ends
# (about 20 frames) even on a busy machine, and shorter than the X server's auto-repeat
# delay, so no repeated press can reach the program.
press() { # key
  xdotool keydown "$1" && sleep 0.4 && xdotool keyup "$1"
}

# Headless references: no keys, and Z pressed once.
"$smsemu" --headless --frames 60 --screenshot "$out_dir/window_ref_idle.png" "$rom" >/dev/null ||
  fail "headless reference run failed"
"$smsemu" --headless --frames 60 --hold 10-12:z --screenshot "$out_dir/window_ref_z.png" \
  "$rom" >/dev/null || fail "headless reference run with Z failed"

# On a loaded machine the virtual server has refused a first client right after another test's
# server went away; a program that ends at once without a window is started again, twice.
for _ in 1 2 3; do
  "$smsemu" "$rom" &
  pid=$!
  id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name '^Sega Master System Emulator$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$id" ] && break
  stop_emulator
  sleep 1
done
[ -n "$id" ] || fail "no window captioned 'Sega Master System Emulator' appeared"
# No window manager runs on the virtual server: give the window the keyboard directly.
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id" ||
  fail "cannot give the window the keyboard focus"

bars_match() { # reference capture
  same_region "$2" "$1" "$TOP" && same_region "$2" "$1" "$BOTTOM"
}

# 1. The static bars are those of the headless run.
wait_for "$out_dir/window_idle.png" bars_match "$out_dir/window_ref_idle.png" ||
  fail "the window's title and help bars never matched the headless picture;" \
       "see $out_dir/window_idle.png and $out_dir/window_ref_idle.png"
idle_x=$(body_left "$out_dir/window_idle.png" "$cyan")
[ "$idle_x" = 120 ] || fail "the cyan player is at x $idle_x before any key, not 120"

# 2. Z: the next colour, on the player and the swatch; the bars now match a headless run
# with Z pressed once.
press z || fail "xdotool could not press Z"
wait_for "$out_dir/window_z.png" bars_match "$out_dir/window_ref_z.png" ||
  fail "after Z the bars never matched the headless picture with Z held;" \
       "see $out_dir/window_z.png and $out_dir/window_ref_z.png"
[ "$(pixel_hex "$out_dir/window_z.png" 236 12)" = "$yellow" ] || fail "the swatch is not yellow"
[ "$(body_left "$out_dir/window_z.png" "$yellow")" = 120 ] ||
  fail "the player did not turn yellow in place"

# 3. Right: the player moves right and the status line's X changes; the title and help stay.
press Right || fail "xdotool could not press Right"
moved() { # capture
  local x
  x=$(body_left "$1" "$yellow")
  [ "$x" != none ] && [ "$x" -gt 120 ] && ! same_region "$1" "$out_dir/window_z.png" "$STATUS"
}
wait_for "$out_dir/window_right.png" moved ||
  fail "after Right the player did not move right; see $out_dir/window_right.png"
same_region "$out_dir/window_right.png" "$out_dir/window_ref_z.png" 256x8+0+0 &&
  same_region "$out_dir/window_right.png" "$out_dir/window_ref_z.png" "$BOTTOM" ||
  fail "moving the player changed the title or the help bar"

kill -TERM "$pid"
wait "$pid"
status=$?
pid=""
[ "$status" = 0 ] || fail "the emulator ended with status $status after the close request"
echo "PASS: demo in the window: bars as headless, Z recolours the player, Right moves it" \
     "(from x 120 to x $(body_left "$out_dir/window_right.png" "$yellow"))"
