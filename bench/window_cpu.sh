#!/usr/bin/env bash
# Measures what the program costs in its window while it records: ondokei with the
# simulated box under Xvfb, Start clicked, then the process's CPU time over SECONDS
# (default 60) read from /proc, as a percentage of one core, and its peak memory.
#   bench/window_cpu.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
ondokei=build/default/app/ondokei
[ -x "$ondokei" ] || { echo "build first: scripts/bench or scripts/test"; exit 2; }
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  display=$(head -n 1 "$work/displayfd" 2>/dev/null || true)
  [ -n "$display" ] && break
  sleep 0.1
done
export DISPLAY=":$display"
(cd "$work" && exec "$OLDPWD/$ondokei" --sim=heating --scale=1 2>/dev/null) &
app_pid=$!
window=$(timeout 20 xdotool search --sync --name '^ondokei' | head -n 1)
sleep 1
xdotool mousemove --window "$window" 568 312 click 1  # スタート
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
