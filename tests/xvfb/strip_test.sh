#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The strip in a real window under Xvfb on a 1366 x 768 screen, with eight faults of the
# settings file standing: the window first opens with the picture and the strip under it
# and no bars; every pixel of the picture on the screen is the program's own screenshot
# scaled (the strip covers none of it); the strip shows the faults on its three lines, in
# white on red; and a click on スタート, which a band over the picture used to cover,
# starts recording. Read from dumps of the whole screen.
#   strip_test.sh ONDOKEI XWD_PICTURE PICTURE_MATCHES PNG_COLOUR_COUNT [--fullscreen]
set -euo pipefail
ondokei=$1
picture=$(realpath "$2")
matches=$(realpath "$3")
count=$(realpath "$4")
mode=${5:-}
export XVFB_SCREEN=${XVFB_SCREEN:-1366x768x24}
source "$(dirname "$0")/xvfb_window.sh"
ondokei=$(realpath "$ondokei")
start_xvfb

# Eight keys the program does not know: eight faults that stand until they are mended.
for key in Maxx Mnn Foo Bar Baz Qux Zap Kolor; do printf '%s=1\r\n' "$key"; done >"$work/ONDO.TXT"
red=(192 0 0)

start_window "$ondokei" "$work/ondokei.log" --save-dir="$work/runs" ${mode:+"$mode"}
wait_for_input_loop
[ "$(grep -c 'is not a setting ondokei knows' "$work/ondokei.log")" -eq 8 ] ||
  { echo "standard error does not name the eight lines"; cat "$work/ondokei.log"; exit 1; }

# The window's place: "X Y WIDTH HEIGHT".
window_place() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Dumps the screen into $work/screen.png.
dump_screen() {
  xwd -root -silent >"$work/screen.xwd" && "$picture" "$work/screen.xwd" "$work/screen.png" >/dev/null
}

# A screenshot and a dump of the same picture: the dump is taken again after each new
# screenshot until they agree (the picture may change between the two), within a deadline.
deadline=$((SECONDS + 90))
while :; do
  read -r wx wy ww wh <<<"$(window_place)"
  press_screenshot_key
  if [ -n "$shot" ] && dump_screen; then
    read -r px py pw ph sx sy sw sh different <<<"$("$matches" "$work/screen.png" "$shot" "$wx" "$wy" "$ww" "$wh")"
    rm -f "$shot"
    # The strip's lines: three faults, each in white on red.
    line=$(( sh / 3 ))
    rows_red=0
    for row in 0 1 2; do
      n=$("$count" "$work/screen.png" "${red[@]}" "$sx" $((sy + row * line + line / 3)) $((sx + sw - 1)) $((sy + row * line + line * 2 / 3)))
      [ "$n" -gt 1000 ] && rows_red=$((rows_red + 1))
    done
    [ "$different" -eq 0 ] && [ "$rows_red" -eq 3 ] && break
  fi
  app_running || { echo "ondokei ended early"; cat "$work/ondokei.log"; exit 1; }
  [ "$SECONDS" -lt "$deadline" ] || {
    echo "the window at $wx,$wy ${ww}x$wh: the picture ${pw:-?}x${ph:-?} at ${px:-?},${py:-?} has ${different:-?} pixels unlike the screenshot; ${rows_red:-0} of the strip's lines are red"
    cat "$work/ondokei.log"
    exit 1
  }
  sleep 0.2
done
echo "the window ${ww}x$wh at $wx,$wy: the picture ${pw}x$ph at $px,$py is the screenshot to the pixel; the strip ${sw}x$sh at $sx,$sy holds three faults"
[ -z "${ONDOKEI_STRIP_PNG:-}" ] || cp "$work/screen.png" "$ONDOKEI_STRIP_PNG"
# 16:10 to the pixel the width is rounded to, the strip right under it and as wide.
off=$(( pw * 10 - ph * 16 ))
if [ "$off" -le -16 ] || [ "$off" -ge 16 ]; then
  echo "the picture ${pw}x$ph is not 16:10"
  exit 1
fi
if [ "$sy" -ne $((py + ph)) ] || [ "$sx" -ne "$px" ] || [ "$sw" -ne "$pw" ]; then
  echo "the strip is not right under the picture"
  exit 1
fi
if [ -z "$mode" ]; then
  # The first window holds the picture and the strip, no bars, within 90 % of the screen.
  IFS=x read -r screen_w screen_h _ <<<"$XVFB_SCREEN"
  if [ "$pw" -ne "$ww" ] || [ $((sy + sh)) -ne $((wy + wh)) ] ||
    [ "$ww" -gt $((screen_w * 9 / 10)) ] || [ "$wh" -gt $((screen_h * 9 / 10)) ]; then
    echo "the first window ${ww}x$wh has bars or is too large"
    exit 1
  fi
fi

# スタート: cells 66..76 of rows 18..20 of the picture, here where the window shows them.
xdotool mousemove --window "$window" $((px - wx + 568 * pw / 640)) $((py - wy + 312 * ph / 400)) click 1
deadline=$((SECONDS + 90))
lit=0
while :; do
  press_screenshot_key
  if [ -n "$shot" ]; then
    # The chart's line, light red in the plot area.
    lit=$("$count" "$shot" 255 0 0 150 20 480 350)
    rm -f "$shot"
    [ "$lit" -ge 10 ] && break
  fi
  [ "$SECONDS" -lt "$deadline" ] || { echo "no line on the chart after スタート ($lit pixels)"; cat "$work/ondokei.log"; exit 1; }
done
run_file=$(find "$work/runs" -name '*.csv' -print -quit 2>/dev/null || true)
[ -n "$run_file" ] || { echo "no run's file in $work/runs"; cat "$work/ondokei.log"; exit 1; }
echo "スタート records: $lit light red pixels on the chart, the run kept as $(basename "$run_file")"
echo "strip test passed${mode:+ ($mode)}"
