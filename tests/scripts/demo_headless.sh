#!/usr/bin/env bash
# End-to-end check of the demo cartridge without a window: runs `smsemu --headless` for a
# fixed number of frames, with or without held keys, and compares the last frame with a
# golden picture pixel for pixel. Since a headless run counts time in CPU cycles only, the
# same cartridge and keys give the same picture on every run.
#
# Beside the golden comparison each case checks, on the picture itself, that the demo did
# what it says it does (so that a wrong picture cannot be blessed as golden unnoticed):
# where the player's body colour is, the colour of the status bar's swatch, and that the
# title and help bars, which no key touches, match the picture without keys.
#
# usage: demo_headless.sh SMSEMU DEMO_ROM GOLDEN_DIR OUT_DIR CASE
#   CASE: title | right | colour | shape
# With SMS_UPDATE_GOLDEN=1 the frame is written as the new golden picture (the checks on
# the picture still run). On a mismatch the frame and a difference picture are left in
# OUT_DIR. Exit 77 (skipped) when ImageMagick is missing.
set -u

if [ $# -ne 5 ]; then
  echo "usage: $0 SMSEMU DEMO_ROM GOLDEN_DIR OUT_DIR CASE" >&2
  exit 2
fi
smsemu=$1 rom=$2 golden_dir=$3 out_dir=$4 case_name=$5

for tool in convert compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: ImageMagick's $tool is not installed (Debian package imagemagick)"
    exit 77
  fi
done
if [ ! -f "$rom" ]; then
  echo "FAIL: no demo cartridge at $rom (built by the demo_cartridge target; needs pasmo)"
  exit 1
fi

# All cases run 100 frames: the demo is up from frame 7, so every key has been seen and the
# player has come to rest long before the picture is taken.
frames=100

# The demo's colours as the palette file shows them (each 2-bit level as 0, 85, 170, 255).
cyan=00FFFF   # the player's body after reset (colour RAM value 0x3C)
yellow=FFFF00 # the next colour, after one press of button 1 (0x0F)

# case: hold | body colour | body's bounding box on screen | swatch colour
#   The ship starts at x 120, y 88 (first line 89); its body covers 16 x 14 pixels from
#   line 90. Holding right for frames 10-40 moves it 31 frames x 2 pixels = 62 to x 182.
#   The saucer (shape 2) is 16 x 11 pixels from line 91.
case $case_name in
  title)  hold="";          body=$cyan;   box="16x14+120+90"; swatch=$cyan ;;
  right)  hold="10-40:right"; body=$cyan; box="16x14+182+90"; swatch=$cyan ;;
  colour) hold="10-12:z";   body=$yellow; box="16x14+120+90"; swatch=$yellow ;;
  shape)  hold="10-12:x";   body=$cyan;   box="16x11+120+91"; swatch=$cyan ;;
  *) echo "unknown case '$case_name'" >&2; exit 2 ;;
esac

mkdir -p "$out_dir"
got=$out_dir/demo_$case_name.png
golden=$golden_dir/$case_name.png
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

args=(--headless --frames "$frames" --screenshot "$got")
[ -n "$hold" ] && args+=(--hold "$hold")
rm -f "$got"
if ! output=$("$smsemu" "${args[@]}" "$rom" 2>&1); then
  echo "FAIL: $smsemu ${args[*]} $rom ended with an error:"
  echo "$output"
  exit 1
fi
echo "$output"

# Number of differing pixels between two pictures, or two same-sized regions of them
# (ImageMagick geometry WxH+X+Y); "error" when a file cannot be read.
pixels_differing() {
  local a=$1 b=$2 region=${3:-}
  [ -n "$region" ] && a="$a[$region]" && b="$b[$region]"
  local n
  n=$(compare -metric AE "$a" "$b" null: 2>&1)
  [ $? -le 1 ] && echo "$n" || echo "error ($n)"
}

# Bounding box, in screen coordinates, of the pixels of one colour in the playfield
# (lines 24-167, which leaves out the swatch in the status bar); "none" when there are none.
playfield_box() {
  local picture=$1 colour=$2 box
  box=$(convert "$picture" -crop 256x144+0+24 +repage -fill black +opaque "#$colour" \
        -format '%@' info: 2>/dev/null)
  if [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" != 0 ]; then
    echo "${BASH_REMATCH[1]}x${BASH_REMATCH[2]}+${BASH_REMATCH[3]}+$((BASH_REMATCH[4] + 24))"
  else
    echo none
  fi
}

pixel_hex() {
  convert "$1[1x1+$2+$3]" -depth 8 -format '%[hex:p{0,0}]' info: 2>/dev/null
}

# 1. The golden picture.
if [ "${SMS_UPDATE_GOLDEN:-0}" = 1 ]; then
  mkdir -p "$golden_dir"
  cp "$got" "$golden"
  echo "golden picture written: $golden"
elif [ ! -f "$golden" ]; then
  fail "no golden picture $golden (run with SMS_UPDATE_GOLDEN=1 to create it from $got)"
else
  n=$(pixels_differing "$got" "$golden")
  if [ "$n" != 0 ]; then
    compare "$got" "$golden" "$out_dir/demo_${case_name}_diff.png" 2>/dev/null
    fail "$n pixels differ from $golden; got $got, differences in" \
         "$out_dir/demo_${case_name}_diff.png"
  fi
fi

# 2. What the demo says it does.
found=$(playfield_box "$got" "$body")
[ "$found" = "$box" ] || fail "player body #$body: expected at $box, found at $found"
if [ "$body" != "$cyan" ]; then
  found=$(playfield_box "$got" "$cyan")
  [ "$found" = none ] || fail "the old body colour #$cyan is still in the playfield at $found"
fi
found=$(pixel_hex "$got" 236 12)
[ "$found" = "$swatch" ] || fail "colour swatch: expected #$swatch, found #$found"

# 3. Against the picture without keys: the title line and the help text never change; the
# status line's text (left of the swatch) changes with the position and the shape only.
title_golden=$golden_dir/title.png
if [ "$case_name" != title ] && [ -f "$title_golden" ]; then
  for region in 256x8+0+0 256x24+0+168; do
    n=$(pixels_differing "$got" "$title_golden" "$region")
    [ "$n" = 0 ] || fail "region $region differs from the picture without keys ($n pixels)"
  done
  n=$(pixels_differing "$got" "$title_golden" 232x8+0+8)
  if [ "$case_name" = colour ]; then
    [ "$n" = 0 ] || fail "the status text changed although only the colour did ($n pixels)"
  else
    [ "$n" != 0 ] && [ "${n#error}" = "$n" ] || fail "the status text did not change ($n)"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for case '$case_name'"
  exit 1
fi
echo "PASS: demo case '$case_name'"
