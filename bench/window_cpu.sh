#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Measures what the program costs in its window while it records: ondokei with the
# simulated box under Xvfb, Start clicked, then the process's CPU time over SECONDS
# (default 60) read from /proc, as a percentage of one core, and its peak memory.
#   bench/window_cpu.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
ondokei=build/default/app/ondokei
[ -x "$ondokei" ] || { echo "build first: scripts/bench or scripts/test"; exit 2; }
source tests/xvfb/xvfb_window.sh
start_recording_window "$(pwd)/$ondokei" /dev/null
sleep 2
ticks_per_second=$(getconf CLK_TCK)
before=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
start=$(date +%s%N)
sleep "$seconds"
after=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
end=$(date +%s%N)
awk -v t=$((after - before)) -v hz="$ticks_per_second" -v ns=$((end - start)) \
  'BEGIN { printf "CPU while recording: %.2f %% of one core over %.0f s\n", t / hz * 100 / (ns / 1e9), ns / 1e9 }'
grep VmHWM "/proc/$app_pid/status" | awk '{ printf "peak memory in the window: %.1f MiB\n", $2 / 1024 }'
