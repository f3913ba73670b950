#!/usr/bin/env bash
# The libretro core in a real front end: Debian's RetroArch, on a virtual X server, loads
# smsemu_libretro.so, runs a set number of frames and takes a screenshot through its OpenGL
# video driver.
#
# 1. The demo: the screenshot, scaled back to 256 x 192, must be the headless runner's golden
#    picture of the demo without keys. On its way out RetroArch writes the cartridge RAM as a
#    .srm file and a save state of ours (it serializes every frame for rewind on the way).
# 2. A second session of the demo loads that state and goes on: its screenshot must be the
#    headless runner's picture of the frame the session ends on.
# 3. A battery save across two sessions of a test cartridge that adds 1 to its RAM's first
#    byte once per start: the .srm holds 1, then 2.
#
# RetroArch runs with a configuration of its own and a home folder of its own, so nothing of
# the user's RetroArch setup is read or changed: no menu, OpenGL video, no sound, X input,
# running while not focused, no configuration saved on exit, no on-screen text over the
# picture, the core and its info file found in the build folder.
#
# usage: libretro_retroarch.sh RETROARCH XVFB_RUN CORE SMSEMU DEMO_ROM BATTERY_ROM GOLDEN OUT_DIR
# Exit 77 (skipped) when RetroArch, xvfb-run or ImageMagick is missing, or when RetroArch can
# start no OpenGL video on this machine; the reason is printed.
set -u

if [ $# -ne 8 ]; then
  echo "usage: $0 RETROARCH XVFB_RUN CORE SMSEMU DEMO_ROM BATTERY_ROM GOLDEN OUT_DIR" >&2
  exit 2
fi
retroarch=$1 xvfb_run=$2 core=$3 smsemu=$4 rom=$5 battery=$6 golden=$7 out_dir=$8
frames=100

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}

[ -x "$retroarch" ] || skip "RetroArch is not installed (Debian package retroarch)"
[ -x "$xvfb_run" ] || skip "xvfb-run is not installed (Debian package xvfb)"
for tool in convert compare identify; do
  command -v "$tool" >/dev/null || skip "ImageMagick's $tool is not installed (imagemagick)"
done
[ -f "$rom" ] || fail "no demo cartridge at $rom (built by the demo_cartridge target; needs pasmo)"
[ -f "$battery" ] || fail "no test cartridge at $battery (built by the test_roms target)"
[ -f "$core" ] || fail "no core at $core"

rm -rf "$out_dir"
mkdir -p "$out_dir"/{home,saves,states,system,shots}
cp "$rom" "$out_dir/demo.sms"
cp "$battery" "$out_dir/battery.sms"
core_folder=$(cd "$(dirname "$core")" && pwd)
config=$out_dir/retroarch.cfg
cat >"$config" <<EOF
menu_driver = "null"
video_driver = "gl"
audio_driver = "null"
input_driver = "x"
pause_nonactive = "false"
config_save_on_exit = "false"
video_fullscreen = "false"
video_scale = "3.000000"
video_smooth = "false"
video_gpu_screenshot = "true"
video_font_enable = "false"
history_list_enable = "false"
gamemode_enable = "false"
libretro_directory = "$core_folder"
libretro_info_path = "$core_folder"
system_directory = "$out_dir/system"
savefile_directory = "$out_dir/saves"
savestate_directory = "$out_dir/states"
screenshot_directory = "$out_dir/shots"
savestate_file_compression = "false"
save_file_compression = "false"
rewind_enable = "true"
EOF
# The demo's sessions also save a state on the way out and load it on the way in.
demo_config=$out_dir/demo.cfg
cp "$config" "$demo_config"
printf 'savestate_auto_save = "true"\nsavestate_auto_load = "true"\n' >>"$demo_config"

# A core built with the sanitizers needs their runtime loaded first in the front end too.
preload=""
asan=$(ldd "$core" 2>/dev/null | awk '/libasan|libclang_rt\.asan/ { print $3 }')
if [ -n "$asan" ]; then
  preload=$asan
  export ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0
fi

# Runs RetroArch for $frames frames: run_retroarch NAME CONTENT CONFIG; the screenshot is
# $out_dir/NAME.png, the log $out_dir/NAME.log.
run_retroarch() {
  local shot=$out_dir/$1.png log=$out_dir/$1.log status
  # Without a session bus RetroArch's GameMode client hands D-Bus a null connection, which
  # D-Bus takes as a fatal error unless told otherwise.
  DBUS_FATAL_WARNINGS=0 HOME=$out_dir/home XDG_CONFIG_HOME=$out_dir/home/.config \
    LD_PRELOAD=$preload timeout 120 "$xvfb_run" -a -s "-screen 0 1024x768x24" \
    "$retroarch" --config="$3" --verbose -L "$core" \
    --max-frames=$frames --max-frames-ss --max-frames-ss-path="$shot" "$2" >"$log" 2>&1
  status=$?
  echo "$1: retroarch ended with status $status; its log: $log"
  grep -E '\[libretro (INFO|WARN|ERROR)\]' "$log" | head -n 20
  grep -q 'cartridge of' "$log" || fail "$1: the core's load message is not in RetroArch's log"
  if [ ! -s "$shot" ]; then
    # RetroArch starts its video driver after the core has loaded the content and before the
    # core's first frame: when it never reports the driver up (or ended while starting it),
    # this machine has no usable OpenGL, and nothing of ours has run a frame yet.
    if ! grep -q 'Found display driver: "gl"' "$log"; then
      skip "RetroArch started no OpenGL video here (status $status), so no screenshot (see $log)"
    fi
    fail "$1: RetroArch wrote no screenshot to $shot (status $status; see $log)"
  fi
}

# same_picture NAME EXPECTED: the screenshot, an integer multiple of 256 x 192 drawn with
# nearest-neighbour scaling, point-sampled back to the console's pixels, is EXPECTED.
same_picture() {
  local shot=$out_dir/$1.png back=$out_dir/$1_256x192.png size width height differing
  size=$(identify -format '%wx%h' "$shot")
  width=${size%x*} height=${size#*x}
  if [ "$width" = 0 ] || [ $((width % 256)) != 0 ] || [ $((width / 256 * 192)) != "$height" ]; then
    fail "$1: the screenshot is $size, not a whole multiple of 256 x 192"
  fi
  convert "$shot" -sample 256x192 -depth 8 "png24:$back" || fail "cannot scale $shot back"
  differing=$(compare -metric AE "$back" "$2" "$out_dir/$1_difference.png" 2>&1)
  [ "$differing" = 0 ] || fail "$1: $differing pixels of the screenshot ($size, scaled back:" \
    "$back) differ from $2; differences in $out_dir/$1_difference.png"
  echo "$1: screenshot $size, scaled back by $((width / 256)): $2"
}

# The machine's frame count in a save state of ours (RetroArch's own file wraps it): the LOOP
# section's last field, after its tag, size, cycle counter, line, started flag, total cycles.
state_frames() {
  local at
  at=$(grep -obUa LOOP "$1" | head -n 1 | cut -d: -f1)
  if [ -z "$at" ]; then
    echo none
    return
  fi
  od -An -t u8 -j $((at + 4 + 4 + 4 + 4 + 1 + 8)) -N 8 "$1" | tr -d ' '
}

# 1. The demo's picture after 100 frames; the .srm and a state of that frame on the way out.
run_retroarch first "$out_dir/demo.sms" "$demo_config"
same_picture first "$golden"
srm=$out_dir/saves/demo.srm
state=$out_dir/states/demo.state.auto
[ -f "$srm" ] || fail "RetroArch wrote no $srm"
[ "$(stat -c %s "$srm")" = 16384 ] || fail "$srm has $(stat -c %s "$srm") bytes, not 16384"
[ -f "$state" ] || fail "RetroArch wrote no save state $state"
head -c 64 "$state" | grep -q SMSSTATE || fail "the save state $state holds no state of ours"
[ "$(state_frames "$state")" = $frames ] ||
  fail "the state on exit is of frame $(state_frames "$state"), not $frames"
echo "first: written on exit: $srm (16384 bytes), $state (frame $frames)"

# 2. RetroArch loads the state after running one frame of its own, so the state saved on the
# way out tells which frame the picture shows; the demo's animation tells it apart from the
# first session's.
run_retroarch second "$out_dir/demo.sms" "$demo_config"
last=$(state_frames "$state")
if [ "$last" = none ] || [ "$last" -le $frames ] || [ "$last" -gt $((2 * frames)) ]; then
  fail "second: the state on exit is of frame $last, not one after the loaded frame $frames"
fi
"$smsemu" --headless --frames "$last" --screenshot "$out_dir/headless.png" \
  "$out_dir/demo.sms" >/dev/null || fail "the headless runner failed"
same_picture second "$out_dir/headless.png"
echo "second: went on from the state of frame $frames to frame $last"

# 3. The battery save, read back and written again.
battery_srm=$out_dir/saves/battery.srm
for want in 1 2; do
  run_retroarch "battery$want" "$out_dir/battery.sms" "$config"
  got=$(od -An -t u1 -N 1 "$battery_srm" 2>/dev/null | tr -d ' ')
  [ "$got" = "$want" ] || fail "battery$want: the .srm starts with ${got:-nothing}, not $want"
done
echo "battery: the .srm held 1 after the first session and 2 after the second"
echo "PASS: RetroArch ran the core, went on from its save state and kept its battery save"
