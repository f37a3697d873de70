#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the class share costs the program: ondokei headless on the real clock records the
# heater's water for SECONDS (default 60) without the share, shared with nobody watching,
# and shared with 40 viewers (bench/share_viewers, a thread each); prints the program's
# share of a core, its peak memory and the bytes each viewer took per second. Then the
# share's own server, fed a recording's pictures, gives the time from a picture handed
# over to its arrival at each of 40 viewers.
#   bench/share_cpu.sh [ONDOKEI] [SHARE_VIEWERS] [SECONDS]   (SHARE_VIEWERS: build/default/bench/share_viewers)
set -euo pipefail
cd "$(dirname "$0")/.."
ondokei=$(realpath "${1:-build/default/app/ondokei}")
viewers_tool=$(realpath "${2:-build/default/bench/share_viewers}")
seconds=${3:-60}
tick=$(getconf CLK_TCK)

# The program's user and system time so far, in clock ticks.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

run() {
  local label=$1 count=$2
  shift 2
  local dir pid viewers_pid="" url port code start end peak
  dir=$(mktemp -d)
  printf 'wait 1000\nclick Pirun.Start\nwait %d\n' $(((seconds + 3) * 1000)) >"$dir/run.script"
  (cd "$dir" && exec "$ondokei" --headless --real-clock --sim=heating "$@" --script run.script 2>"$dir/err") &
  pid=$!
  if [ "$count" -gt 0 ]; then
    until grep -q 'with the class at http' "$dir/err"; do sleep 0.05; done
    url=$(grep -o 'with the class at http://[^ ]*' "$dir/err" | head -n 1 | sed 's/.* at //')
    port=$(echo "$url" | sed -E 's|http://[^:]+:([0-9]+)/.*|\1|')
    code=${url##*/}
    "$viewers_tool" watch "$port" "$code" "$count" "$seconds" >"$dir/viewers" &
    viewers_pid=$!
  fi
  sleep 1.5
  start=$(cpu_ticks "$pid")
  sleep "$seconds"
  end=$(cpu_ticks "$pid")
  peak=$(awk '/VmHWM/ { print $2 " " $3 }' "/proc/$pid/status")
  [ -z "$viewers_pid" ] || wait "$viewers_pid"
  wait "$pid" || true
  printf '%-26s CPU %5.2f %% of a core, peak memory %s' "$label" \
    "$(awk -v t=$((end - start)) -v hz="$tick" -v s="$seconds" 'BEGIN { print t * 100 / hz / s }')" "$peak"
  [ -z "$viewers_pid" ] || printf ', %s' "$(cat "$dir/viewers")"
  echo
  rm -rf "$dir"
}

run "no share" 0
run "shared, nobody watching" 0 --share=127.0.0.1:0
run "shared, 40 viewers" 40 --share=127.0.0.1:0
"$viewers_tool" latency 40 "$seconds"
