#!/usr/bin/env bash
# The real window under Xvfb: start ondokei with the simulated box, click スタート, let it
# record, press F12 for the program's own screenshot, and check that the chart has a line.
#   window_test.sh ONDOKEI PNG_COLOUR_COUNT
set -euo pipefail
ondokei=$1
count=$2
source "$(dirname "$0")/xvfb_window.sh"
ondokei=$(realpath "$ondokei")
start_recording_window "$ondokei" "$work/ondokei.log"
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
