#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The messages' strip in a real window under Xvfb, read from dumps of the screen: a box that
# does not answer is said in white on red in the strip under the picture, never in the
# program's own screenshot; the note of a screenshot fades by itself; a click on the fault's
# line opens it whole over the picture's bottom and a click on it closes it again; a click
# on its × takes it away; none of these clicks reaches the picture; without a window
# manager and under openbox.
#   message_strip_test.sh ONDOKEI XWD_PICTURE PNG_COLOUR_COUNT [openbox]
set -euo pipefail
ondokei=$1
picture=$(realpath "$2")
count=$(realpath "$3")
manager=${4:-}
source "$(dirname "$0")/xvfb_window.sh"
ondokei=$(realpath "$ondokei")
start_xvfb
[ -z "$manager" ] || start_window_manager

# The backgrounds of a fault and of a note, which the picture's palette does not have.
red=(192 0 0)
dark=(32 32 32)
# Pixels of the colour $1 $2 $3 on the screen, from a fresh dump: in the strip (the window's
# bottom sixth, under the picture, at --scale=1), or with `above` first in the third quarter
# of the window's height, over the picture, where the fault opened whole (two lines at this
# size) reaches. Under a window manager xdotool puts the window up to a title bar lower
# than it is; both stay clear of what they must not count.
band_pixels() {
  local X Y WIDTH HEIGHT top bottom
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  top=$((Y + HEIGHT * 5 / 6))
  bottom=$((Y + HEIGHT - 1))
  if [ "$1" = above ]; then
    shift
    top=$((Y + HEIGHT / 2))
    bottom=$((Y + HEIGHT * 3 / 4 - 1))
  fi
  xwd -root -silent >"$work/screen.xwd" && "$picture" "$work/screen.xwd" "$work/screen.png" >/dev/null &&
    "$count" "$work/screen.png" "$@" "$X" "$top" $((X + WIDTH - 1)) "$bottom"
}
# Waits until the count of colour $2 $3 $4 (after `above`, if given) passes the test $1 (e.g. "-gt 1000");
# leaves the count in `seen`.
wait_for_band() {
  local test=$1 deadline=$((SECONDS + 60)) op value
  read -r op value <<<"$test"
  shift
  while :; do
    seen=$(band_pixels "$@") || seen=-1
    case $op in
      -gt) [ "$seen" -gt "$value" ] ;;
      -lt) [ "$seen" -lt "$value" ] ;;
      *) [ "$seen" -eq "$value" ] ;;
    esac && return 0
    app_running || { echo "ondokei ended early"; cat "$work/ondokei.log"; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "the strip's $* stayed at $seen, not $test"; cat "$work/ondokei.log"; exit 1; }
    sleep 0.2
  done
}

start_window "$ondokei" "$work/ondokei.log" --scale=1 --sim-fault=silent
wait_for_input_loop
before=$(find "$work/ready" -name '*.png' -print -quit)
grep -q "nothing answers on COM1 (the practice box): is the box switched on and plugged into this port?" "$work/ondokei.log" ||
  { echo "standard error does not say that nothing answers"; cat "$work/ondokei.log"; exit 1; }
wait_for_band "-gt 2000" "${red[@]}"
echo "red in the strip: $seen pixels"
in_shot=$("$count" "$before" "${red[@]}" 0 0 639 399)
[ "$in_shot" -eq 0 ] || { echo "the screenshot holds $in_shot pixels of the strip's red"; exit 1; }

# The screenshot's note, below the fault, fades after about six seconds.
[ -z "${ONDOKEI_BAND_PNG:-}" ] || { band_pixels "${dark[@]}" >/dev/null; cp "$work/screen.png" "$ONDOKEI_BAND_PNG"; }
wait_for_band "-eq 0" "${dark[@]}"
wait_for_band "-gt 2000" "${red[@]}"
echo "the note has faded; the fault stays"
# The window is 640 x 480: the picture 640 x 400 at its top, the strip's first line at
# y 402..424, its × at the right.
xdotool mousemove --window "$window" 300 412 click 1
wait_for_band "-gt 2000" above "${red[@]}"
[ -z "${ONDOKEI_OPEN_PNG:-}" ] || cp "$work/screen.png" "$ONDOKEI_OPEN_PNG"
echo "the fault opened over the picture: $seen red pixels there"
# The quit button (cells 66..76 of rows 21..23) lies under the fault opened.
xdotool mousemove --window "$window" 570 375 click 1
wait_for_band "-eq 0" above "${red[@]}"
echo "a click on it closed it again"
xdotool mousemove --window "$window" 625 412 click 1
wait_for_band "-eq 0" "${red[@]}"
echo "red in the strip after a click on the fault's ×: $seen"
press_screenshot_key
while [ -z "$shot" ]; do press_screenshot_key; done
# Nothing answers, so nothing in the picture moves: a click that reached the quit button
# would have opened its box.
cmp -s "$before" "$shot" || { echo "the picture changed under the strip's clicks"; exit 1; }
echo "message strip test passed${manager:+ under $manager}"
