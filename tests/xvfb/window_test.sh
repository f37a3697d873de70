#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real window under Xvfb: start ondokei with the simulated box, click スタート, and press
# F12 for the program's own screenshot until the chart shows a line.
#   window_test.sh ONDOKEI PNG_COLOUR_COUNT
set -euo pipefail
ondokei=$1
count=$2
source "$(dirname "$0")/xvfb_window.sh"
ondokei=$(realpath "$ondokei")
start_recording_window "$ondokei" "$work/ondokei.log"
xdotool windowfocus --sync "$window" 2>/dev/null || true
mkdir "$work/seen"

# Each press gives a new screenshot, read as soon as it appears; a press that found the
# program busy is repeated.
deadline=$((SECONDS + 90))
red=0
while :; do
  press_screenshot_key
  if [ -n "$shot" ]; then
    # The data line is light red (colour 12) inside the chart's plot area, x 150..480,
    # y 20..350.
    red=$("$count" "$shot" 255 0 0 150 20 480 350)
    mv "$shot" "$work/seen/"
    [ "$red" -ge 10 ] && break
  fi
  [ "$SECONDS" -lt "$deadline" ] || {
    echo "no screenshot showed the chart's line (last: $red light red pixels)"
    ls "$work/seen"
    cat "$work/ondokei.log"
    exit 1
  }
done
echo "light red pixels in the plot area: $red"

# The run is kept as it is recorded: its file holds the header and a sample already.
run_file=$(find "$work/data/ondokei/runs" -name '*.csv' -print -quit 2>/dev/null || true)
[ -n "$run_file" ] || { echo "no run's file in $work/data/ondokei/runs"; cat "$work/ondokei.log"; exit 1; }
head -n 1 "$run_file" | grep -qx 'sample,time,seconds,celsius' || { echo "bad header"; cat "$run_file"; exit 1; }
sed -n 2p "$run_file" | grep -Eq '^0,[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8},0\.0,-?[0-9]+\.[0-9]{2}$' ||
  { echo "bad first sample"; cat "$run_file"; exit 1; }
echo "kept run: $(basename "$run_file"), $(($(wc -l < "$run_file") - 1)) samples so far"
echo "window test passed"
