# The real SDL window on a virtual X server: caption "Sega Master System Emulator", a client
# area of exactly 256 x 192, black before any frame, a cartridge's picture shown with its
# colours the right way round, the arrow keys and Z reaching the joypad, a clean end when the program is asked to close (SIGTERM
# reaches SDL as a quit event, which the window handles as its close box), and the modal
# palette box, with no window, when sms.pal is missing.
find_program(SMS_XVFB_RUN xvfb-run)
find_program(SMS_XDOTOOL xdotool)
find_program(SMS_XWININFO xwininfo)
find_program(SMS_IMPORT import)
find_program(SMS_XDPYINFO xdpyinfo)
if(SMS_WITH_SDL)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/window_test.sh [=[
#!/bin/sh
# window_test.sh SMSEMU, run under xvfb-run.
set -u
smsemu=$1
# xvfb-run can hand over before a loaded machine's server takes connections: wait for it.
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

# Starts the program (arguments: its command line) and sets pid and id (the window).
# On a loaded machine the virtual server has refused a first client right after another test's
# server went away; a program that ends at once without a window is started again, twice.
start() {
  for _ in 1 2 3; do
    "$smsemu" "$@" &
    pid=$!
    id=""
    for _ in $(seq 1 100); do
      id=$(xdotool search --onlyvisible --name '^Sega Master System Emulator$' 2>/dev/null | head -n 1)
      [ -n "$id" ] && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    sleep 1
  done
  pid=""
  fail "no window captioned 'Sega Master System Emulator' appeared"
}
# Asks the program to close and checks that it ends cleanly.
close() {
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ "$status" = 0 ] || fail "the program ended with status $status after the close request"
  pid=""
}
pixel() { import -window "$id" -crop "1x1+$1+$2" -format '%[pixel:p{0,0}]' info:; }
# wait_pixel X Y COLOUR WHAT: the window shows COLOUR at (X, Y) within five seconds.
wait_pixel() {
  shown=""
  for _ in $(seq 1 50); do
    shown=$(pixel "$1" "$2")
    [ "$shown" = "$3" ] && return 0
    sleep 0.1
  done
  fail "$4: pixel ($1, $2) shows $shown, not $3"
}

start
info=$(xwininfo -id "$id")
width=$(echo "$info" | sed -n 's/^ *Width: *//p')
height=$(echo "$info" | sed -n 's/^ *Height: *//p')
[ "$width" = 256 ] && [ "$height" = 192 ] || fail "client area is ${width} x ${height}, not 256 x 192"
sleep 0.5
black=$(import -window "$id" -format '%[fx:maxima]' info:)
[ "$black" = 0 ] || fail "the idle window is not black (brightest value $black)"
close

# Display on, colour RAM entry 0 = colour value 0x03 (pure red in the generated palette), JR $.
printf '\363>@\323\277>\201\323\277>\000\323\277>\300\323\277>\003\323\276\030\376' >"$work/red.sms"
start "$work/red.sms"
for corner in "0 0" "255 0" "0 191" "255 191"; do
  wait_pixel $corner "srgb(255,0,0)" "red cartridge"
done
close

# The keyboard as joypad: this cartridge copies the joypad byte into colour RAM entry 0 again
# and again, so the picture's colour value is the byte's low six bits (active low). No key:
# 0x3F, white; Up: 0x3E, red at level 2; Up and Z: 0x2E, red and blue at level 2.
printf '\363>@\323\277>\201\323\277>\000\323\277>\300\323\277\333\334\323\276\030\362' >"$work/pad.sms"
start "$work/pad.sms"
xdotool mousemove --window "$id" 128 96  # no window manager: keys go to the window under the pointer
wait_pixel 128 96 "srgb(255,255,255)" "no key held"
xdotool keydown Up
wait_pixel 128 96 "srgb(170,255,255)" "Up held"
xdotool keydown z
wait_pixel 128 96 "srgb(170,255,170)" "Up and Z held"
xdotool keyup Up keyup z
wait_pixel 128 96 "srgb(255,255,255)" "keys released"
close

# Without sms.pal beside it the program shows its "Error" box, opens no window, and ends with
# status 1 once the box is closed (Return presses its OK button).
cp "$smsemu" "$work/smsemu"
"$work/smsemu" &
pid=$!
box=""
for _ in $(seq 1 100); do
  box=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Error":.*/\1/p' | head -n 1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no box titled 'Error' appeared without sms.pal"
xwininfo -root -tree | grep -q '"Sega Master System Emulator"' && fail "the window opened without a palette"
xdotool key --window "$box" Return 2>/dev/null
wait "$pid"
status=$?
[ "$status" = 1 ] || fail "the program ended with status $status after the palette box, not 1"
pid=""
echo "window ok: 256 x 192, black when idle, colours and keys right, closed cleanly;"
echo "palette box shown without a window, exit status 1"
]=])
  if(SMS_XVFB_RUN AND SMS_XDOTOOL AND SMS_XWININFO AND SMS_IMPORT AND SMS_XDPYINFO)
    add_test(NAME window
             COMMAND ${SMS_XVFB_RUN} -a -s "-screen 0 800x600x24"
                     sh ${CMAKE_CURRENT_BINARY_DIR}/window_test.sh $<TARGET_FILE:smsemu>)
    # No leak check here: libdbus, which SDL opens on X11, keeps buffers for the life of the
    # process. The headless runs of the same program in app_tests are leak-checked.
    # One virtual X server at a time: xvfb-run -a can hand two servers the same number.
    set_tests_properties(window PROPERTIES LABELS window TIMEOUT 180 RESOURCE_LOCK x_server
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  else()
    add_test(NAME window COMMAND ${CMAKE_COMMAND} -E echo
             "skipped: the window test needs xvfb-run, xdotool, xwininfo and import (Debian: xvfb, xdotool, x11-utils, imagemagick)")
    set_tests_properties(window PROPERTIES LABELS window SKIP_REGULAR_EXPRESSION "skipped:")
  endif()
endif()

# The window can always be closed: a cartridge that keeps the program in message boxes is
# ended by the close button, SIGTERM and SIGINT within a second, leaving no process behind;
# keys reach the joypad while a box is open (tests/scripts/window_close.sh). The close button's
# message comes from a small X client, x11_close_window, as a window manager would send it.
if(SMS_WITH_SDL)
  find_package(X11)
  if(X11_FOUND)
    add_executable(x11_close_window ${CMAKE_CURRENT_SOURCE_DIR}/support/x11_close_window.cpp)
    target_link_libraries(x11_close_window PRIVATE X11::X11)
    add_test(NAME window_close
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/window_close.sh
                     "${SMS_XVFB_RUN}" $<TARGET_FILE:smsemu> $<TARGET_FILE:x11_close_window>)
    # Its runs must end within a second of the close: two of ctest's slots, as for the sound
    # window test, so that one other test at most runs beside it.
    set_tests_properties(window_close PROPERTIES LABELS window TIMEOUT 180 SKIP_RETURN_CODE 77
      RESOURCE_LOCK x_server PROCESSORS 2 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  else()
    add_test(NAME window_close COMMAND ${CMAKE_COMMAND} -E echo
             "skipped: the window close test needs the X11 client library (Debian: libx11-dev)")
    set_tests_properties(window_close PROPERTIES LABELS window SKIP_REGULAR_EXPRESSION "skipped:")
  endif()
endif()
