#!/usr/bin/env bash
# The real window under Xvfb: start ondokei with the simulated box, click スタート, let it
# record, press F12 for the program's own screenshot, and check that the chart has a line.
#   window_test.sh ONDOKEI PNG_COLOUR_COUNT
set -euo pipefail
ondokei=$1
count=$2
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number that nobody uses.
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  display=$(head -n 1 "$work/displayfd" 2>/dev/null || true)
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

cd "$work"
"$ondokei" --sim=heating --scale=1 >"$work/ondokei.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --name '^ondokei' | head -n 1)
[ -n "$window" ] || { echo "no window"; cat "$work/ondokei.log"; exit 1; }
sleep 1
# スタート: the main window's Start button, cells 66..76 of rows 18..20 (8 x 16 each).
xdotool mousemove --window "$window" 568 312 click 1
sleep 4
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" F12
for _ in $(seq 50); do
  shot=$(ls "$work"/ondokei-*.png 2>/dev/null | head -n 1 || true)
  [ -n "$shot" ] && break
  sleep 0.1
done
[ -n "$shot" ] || { echo "F12 saved no screenshot"; cat "$work/ondokei.log"; exit 1; }
kill -0 "$app_pid" || { echo "ondokei ended early"; cat "$work/ondokei.log"; exit 1; }

# The data line is light red (colour 12) inside the chart's plot area, x 150..480, y 20..350.
red=$("$count" "$shot" 255 0 0 150 20 480 350)
echo "light red pixels in the plot area: $red"
[ "$red" -ge 10 ] || { echo "the chart has no line"; exit 1; }
# ストップ shows that the click reached the button; nothing more to check there.
echo "window test passed"
