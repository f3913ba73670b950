# Shared by the window tests on a virtual X server (sourced, not run): waiting for the server,
# ending the emulator a test started, failing with a message.
#
#   . "$(dirname "$0")/window_lib.sh"
#   wait_for_display
#   trap stop_emulator EXIT
#   "$smsemu" "$rom" & pid=$!

# xvfb-run can hand over before a loaded machine's server takes connections: wait for it.
wait_for_display() {
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
}

pid=""
# Whatever happens, the emulator started here (its process in pid) does not outlive the test:
# asked to close first, then ended after 10 seconds.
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

fail() {
  echo "FAIL: $*"
  exit 1
}
