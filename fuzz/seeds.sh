#!/bin/bash
# Fills the fuzzers' seed folders in the fuzz build from the assembled seed cartridges:
#   seeds/cartridge/  the cartridges themselves (assembled by the fuzz_seeds target)
#   seeds/events/     pairs of them behind scripted frame-end headers (layout in
#                     fuzz/fuzz_machine.h): keys held and repeated, a second cartridge
#                     dropped, a missing path, an empty drop, a folder, the close box
#   seeds/state/      save states of the state fuzzer's own cartridge (fuzz/state_input.h)
# Usage: fuzz/seeds.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${SMS_FUZZ_BUILD:-$root/build-fuzz}}
carts=$build/seeds/cartridge
events=$build/seeds/events
mkdir -p "$carts" "$events" "$build/seeds/state"
"$build/sms_fuzz_state_seeds" "$build/seeds/state"

# A tiny hand-made cartridge that always exists, even without pasmo: display on, then a loop
# writing the V counter to the data port.
printf '\x3e\x40\xd3\xbf\x3e\x81\xd3\xbf\xdb\x7e\xd3\xbe\x18\xfa' >"$carts/tiny_display_on.sms"

# printf -v: no subshell a byte, which made this script take half a minute.
byte() {
  local hex
  printf -v hex '%02x' "$(($1))"
  printf "\\x$hex"
}

# Sweeps that execute every opcode of one group once, so that the fuzzer starts with each
# instruction body reached: "prefix op 00 00 00" per opcode, whose zero operands (a zero
# displacement, address 0, port 0) keep every form in line and trailing zeros run as NOPs.
# Jumps, calls, returns, restarts and HALT would leave the sweep and are skipped; relative
# jumps by 0 stay in it. The sweep starts with SP, HL, IX and IY in work RAM and ends in a
# JR $ loop.
leaves_sweep() {  # an unprefixed opcode (or one after DD/FD) that leaves the sweep
  local op=$1
  case $op in
    118 | 233) return 0 ;;  # HALT, JP (HL)
  esac
  ((op >= 0xC0)) || return 1
  case $((op & 7)) in
    0 | 2 | 4 | 7) return 0 ;;  # RET cc, JP cc, CALL cc, RST
  esac
  case $op in 201 | 195 | 205) return 0 ;; esac  # RET, JP, CALL
  return 1
}
sweep() {  # sweep PREFIX... : every opcode after the prefix bytes
  byte 0x31; byte 0xF0; byte 0xDF                  # ld sp, 0xDFF0
  byte 0x21; byte 0x00; byte 0xC1                  # ld hl, 0xC100
  byte 0xDD; byte 0x21; byte 0x00; byte 0xC1       # ld ix, 0xC100
  byte 0xFD; byte 0x21; byte 0x00; byte 0xC1       # ld iy, 0xC100
  local op
  for ((op = 0; op < 256; ++op)); do
    if [ "$1" = unprefixed ] || [ "$1" = 0xDD ] || [ "$1" = 0xFD ]; then
      if leaves_sweep "$op"; then continue; fi
    fi
    if [ "$1" = 0xED ]; then
      case $op in 69 | 77 | 85 | 93 | 101 | 109 | 117 | 125) continue ;; esac  # RETN, RETI
    fi
    for prefix in "$@"; do [ "$prefix" = unprefixed ] || byte "$prefix"; done
    byte "$op"; byte 0; byte 0; byte 0
  done
  byte 0x18; byte 0xFE
}
sweep unprefixed >"$carts/sweep_unprefixed.sms"
sweep 0xCB >"$carts/sweep_cb.sms"
sweep 0xED >"$carts/sweep_ed.sms"
sweep 0xDD >"$carts/sweep_dd.sms"
sweep 0xFD >"$carts/sweep_fd.sms"
# DD CB d op: the displacement comes before the operation byte.
{
  byte 0xDD; byte 0x21; byte 0x00; byte 0xC1
  for ((op = 0; op < 256; ++op)); do byte 0xDD; byte 0xCB; byte 0; byte "$op"; done
  for ((op = 0; op < 256; ++op)); do byte 0xFD; byte 0xCB; byte 0; byte "$op"; done
  byte 0x18; byte 0xFE
} >"$carts/sweep_indexed_cb.sms"

# event_seed NAME FLAGS "K1 A1 K2 A2 K3 A3 K4 A4" CART_A CART_B
event_seed() {
  local name=$1 flags=$2 script=$3 a=$4 b=$5
  [ -f "$a" ] && [ -f "$b" ] || return 0
  local length
  length=$(stat -c %s "$a")
  [ "$length" -le 65535 ] || return 0
  {
    byte "$flags"
    byte $((length & 255))
    byte $((length >> 8))
    for value in $script; do byte "$value"; done
    cat "$a" "$b"
  } >"$events/$name"
}

tiny=$carts/tiny_display_on.sms
# frames - 1 in bits 0-1, debug trap in bit 2, hardware profile in bit 3; then keys / action
# for frame ends 1-4
event_seed keys_and_drop 3 "0x01 0 0x51 0 0x30 1 0x80 0" "$carts/roms_drop_a.sms" "$carts/roms_drop_b.sms"
event_seed drop_missing_then_close 3 "0x3f 3 0x7f 4 0 6 0 7" "$carts/roms_testcard.sms" "$tiny"
event_seed trap_and_redrop 7 "0x02 2 0x04 5 0x08 1 0 0" "$carts/roms_trap.sms" "$carts/roms_busy.sms"
event_seed demo_keys 3 "0x08 0 0x18 0 0x58 0 0x28 1" "$carts/demo_demo.sms" "$carts/seeds_vdp_paging.sms"
event_seed paging_drop 3 "0 1 0 2 0 1 0 0" "$tiny" "$carts/seeds_vdp_paging.sms"
event_seed sweeps_dropped 3 "0 1 0x3f 2 0 5 0 1" "$carts/sweep_ed.sms" "$carts/sweep_indexed_cb.sms"
event_seed hardware_keys_and_drop 11 "0x01 0 0x51 0 0x30 1 0x80 0" "$carts/roms_drop_a.sms" "$carts/roms_drop_b.sms"
event_seed hardware_demo 11 "0x08 0 0x18 0 0x58 0 0x28 1" "$carts/demo_demo.sms" "$carts/seeds_vdp_paging.sms"
