#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real window under Xvfb ends cleanly, with exit code 0, when it is told to end
# (SIGTERM), interrupted (SIGINT) or its terminal has closed (SIGHUP), while it records.
#   signal_test.sh ONDOKEI
set -euo pipefail
ondokei=$1
source "$(dirname "$0")/xvfb_window.sh"
ondokei=$(realpath "$ondokei")
for sig in TERM INT HUP; do
  log="$work/$sig.log"
  start_recording_window "$ondokei" "$log"
  kill -s "$sig" "$app_pid"
  deadline=$((SECONDS + 60))
  while app_running; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "SIG$sig did not end ondokei"; cat "$log"; exit 1; }
    sleep 0.1
  done
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || { echo "SIG$sig: exit code $status"; cat "$log"; exit 1; }
  echo "SIG$sig: ended cleanly"
done
echo "signal test passed"
