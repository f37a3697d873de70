#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The class share's QR code in a real window under Xvfb, full screen on a 1366 x 768
# screen: zbarimg reads the address that standard error gives from a dump of the screen,
# never from the program's own screenshot; a key takes the code away, the badge stays; F9
# ends the share and F9 again brings it back at the same address.
#   share_qr_test.sh ONDOKEI XWD_PICTURE
set -euo pipefail
ondokei=$1
picture=$(realpath "$2")
export XVFB_SCREEN=1366x768x24
source "$(dirname "$0")/xvfb_window.sh"
ondokei=$(realpath "$ondokei")
start_xvfb

# What zbarimg reads on the screen now (nothing when it finds no code).
screen_code() {
  xwd -root -silent >"$work/screen.xwd" && "$picture" "$work/screen.xwd" "$work/screen.png" >/dev/null &&
    { zbarimg --quiet --raw "$work/screen.png" 2>/dev/null || true; }
}
# Waits until the screen's code is $1 (empty: none).
wait_for_code() {
  local want=$1 deadline=$((SECONDS + 60)) seen
  while :; do
    seen=$(screen_code)
    [ "$seen" = "$want" ] && return 0
    app_running || { echo "ondokei ended early"; cat "$work/ondokei.log"; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "the screen's code is '$seen', not '$want'"; cat "$work/ondokei.log"; exit 1; }
    sleep 0.2
  done
}
shared_at() {
  grep -o 'sharing the screen with the class at http://[^ ]*' "$work/ondokei.log" | sed -n "${1}p" | sed 's/.* at //'
}

start_window "$ondokei" "$work/ondokei.log" --fullscreen --share=127.0.0.1:0
wait_for_input_loop
address=$(shared_at 1)
[ -n "$address" ] || { echo "standard error names no address"; cat "$work/ondokei.log"; exit 1; }
wait_for_code "$address"
echo "zbarimg reads $address on the screen"
[ -z "${ONDOKEI_SHARE_PNG:-}" ] || cp "$work/screen.png" "$ONDOKEI_SHARE_PNG"
shot=$(find "$work/ready" -name '*.png' -print -quit)
if zbarimg --quiet --raw "$shot" >/dev/null 2>&1; then
  echo "the program's screenshot holds the code"
  exit 1
fi

xdotool key --window "$window" Escape
wait_for_code ""
echo "a key took the code away"

xdotool key --window "$window" F9
until grep -q "the class share has ended" "$work/ondokei.log"; do
  app_running || { echo "ondokei ended early"; cat "$work/ondokei.log"; exit 1; }
  sleep 0.1
done
xdotool key --window "$window" F9
wait_for_code "$address"
[ "$(shared_at 2)" = "$address" ] || { echo "shared again at $(shared_at 2), not $address"; exit 1; }
echo "share QR test passed"
