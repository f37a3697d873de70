#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Full screen on a 1920 x 1080 X server, with no window manager or under openbox: F11 shows
# the picture as high as the strip under it leaves room for, 1539 x 962 between black bars
# of 190 pixels, the strip of 118 under it black with nothing to say, F11 again
# gives back the window as it was, and --fullscreen starts so. Read from dumps of the
# whole screen (xwd), not from the program's own screenshots.
#   fullscreen_test.sh ONDOKEI XWD_PICTURE [openbox]
set -euo pipefail
ondokei=$1
picture=$(realpath "$2")
manager=${3:-}
export XVFB_SCREEN=1920x1080x24
source "$(dirname "$0")/xvfb_window.sh"
ondokei=$(realpath "$ondokei")
start_xvfb
[ -z "$manager" ] || start_window_manager

# The bounding box of what is not black on the screen: "X Y WIDTH HEIGHT".
screen_box() {
  xwd -root -silent >"$work/screen.xwd" && "$picture" "$work/screen.xwd" "$@"
}
# Waits until the screen's box is $1 (or, with "any", the same twice and, without a window
# manager, the picture's 640 x 400 at --scale=1: once the notes have faded from the strip
# under it), and leaves it in `seen`. A dump can fail while a window changes; it is taken again.
wait_for_box() {
  local want=$1 what=$2 box="" last="" deadline=$((SECONDS + 60))
  while :; do
    box=$(screen_box) || box="(no screen dump)"
    if [ "$want" = any ]; then
      # A window manager's frame holds the strip as well.
      [[ -n "$manager" || "$box" == *" 640 400" ]] && [ "$box" = "$last" ] && break
    elif [ "$box" = "$want" ]; then
      break
    fi
    app_running || { echo "ondokei ended early"; cat "$work/ondokei.log"; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "$what: the screen shows $box, not $want"; exit 1; }
    last=$box
    sleep 0.2
  done
  echo "$what: $box"
  seen=$box
}

full="190 0 1539 962"
start_window "$ondokei" "$work/ondokei.log"
wait_for_box any "window"
window_box=$seen
xdotool key --window "$window" F11
wait_for_box "$full" "F11"
[ -z "${ONDOKEI_SCREEN_PNG:-}" ] || screen_box "$ONDOKEI_SCREEN_PNG" >/dev/null
xdotool key --window "$window" F11
wait_for_box "$window_box" "F11 again"
kill "$app_pid"
wait "$app_pid" || true
app_pid=""

start_window "$ondokei" "$work/ondokei.log" --fullscreen
wait_for_box "$full" "--fullscreen"
echo "full screen test passed${manager:+ under $manager}"
