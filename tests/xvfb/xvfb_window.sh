# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# Sourced by the scripts that drive the real window: starts Xvfb on a free display and
# ondokei with the simulated heating water in it. Sets `work` (a temporary folder, the
# program's current folder and its XDG_DATA_HOME), `app_pid` and `window`; everything is stopped and removed when
# the calling script exits. Every wait polls its condition against a deadline, so a busy
# machine only makes the scripts slower.
#   start_window ONDOKEI LOG [ARGS]     the window, shown (ARGS: more options, else --scale=1)
#   start_recording_window ONDOKEI LOG  the same, then, once the program takes input, a
#                                       click on スタート
#   start_window_manager                openbox on the display, once it manages windows
#   press_screenshot_key                F12, and `shot` set to the screenshot that came
# XVFB_SCREEN sets the screen's size (default 1024x768x24).
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
wm_pid=""
cleanup() {
  local pid
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
  local display=""
  exec 3<> "$work/displayfd"
  # -noreset: by default the server starts over when its last client leaves, and a program
  # started again at that moment finds no display.
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do
    display=$(head -n 1 "$work/displayfd" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$display"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  # A sanitizer build reports leaks at exit; those of the display's system libraries are
  # not the program's.
  local suppressions
  suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")")/lsan_suppressions.txt
  export LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

start_window_manager() {
  [ -n "$xvfb_pid" ] || start_xvfb
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # Openbox announces itself on the root window (_NET_SUPPORTING_WM_CHECK) before its
  # start-up is done and its event loop runs. A window mapped in between can have its map
  # request read during that start-up and then left unhandled, as the loop wakes only for
  # new input from the X server; the program, waiting for its window to be mapped, sends
  # none, and the window is never shown. So the manager counts as started once its loop
  # has answered a request: one desktop instead of its four. The request is sent again
  # at every poll, as one that arrived during start-up can be left unhandled the same way.
  local deadline=$((SECONDS + 60))
  until xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | grep -qx '.* = 1'; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
    xdotool set_num_desktops 1 2>/dev/null || true
    sleep 0.1
  done
}

start_window() {
  local ondokei=$1 log=$2
  shift 2
  app_log=$log
  [ $# -gt 0 ] || set -- --scale=1
  [ -n "$xvfb_pid" ] || start_xvfb
  # Started as from a terminal: a background job of a script would otherwise ignore SIGINT.
  # Its runs are kept in the temporary folder, under data/ondokei/runs.
  (cd "$work" && exec env --default-signal=INT,TERM,HUP XDG_DATA_HOME="$work/data" \
    "$ondokei" --sim=heating "$@" >"$log" 2>&1) &
  app_pid=$!
  # Shown (mapped), so that a click lands on it rather than on the root window.
  local deadline=$((SECONDS + 120))
  window=""
  while [ -z "$window" ]; do
    window=$(xdotool search --onlyvisible --name '^ondokei' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    app_running || { echo "ondokei ended before its window was shown"; cat "$log"; exit 1; }
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "no window shown within 120 s; windows named ondokei, shown or not:"
      xdotool search --name '^ondokei' 2>&1 || true
      cat "$log"
      exit 1
    fi
    sleep 0.1
  done
}

start_recording_window() {
  start_window "$@"
  wait_for_input_loop
  # スタート: the main window's Start button, cells 66..76 of rows 18..20 (8 x 16 each).
  xdotool mousemove --window "$window" 568 312 click 1
}

# Presses F12 and waits up to 5 s for the program's screenshot, which takes its name only
# once it is whole; sets `shot` to its path, or to nothing when none came (a press that
# found the program busy is the caller's to repeat).
press_screenshot_key() {
  xdotool key --window "$window" F12
  shot=""
  for _ in $(seq 50); do
    shot=$(find "$work" -maxdepth 1 -name 'ondokei-*.png' -print -quit)
    [ -n "$shot" ] && return 0
    app_running || { echo "ondokei ended early"; cat "$app_log"; exit 1; }
    sleep 0.1
  done
}

# Waits until the program's main loop takes input: it answers F12 with a screenshot in its
# folder (removed again). A window can be shown a while before, when start-up is slow.
wait_for_input_loop() {
  local deadline=$((SECONDS + 120))
  mkdir -p "$work/ready"
  press_screenshot_key
  while [ -z "$shot" ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      { echo "ondokei took no input within 120 s"; cat "$app_log"; exit 1; }
    press_screenshot_key
  done
  # A press repeated while the program was busy may give one more screenshot later, which
  # the caller sees as one of its own.
  mv "$work"/ondokei-*.png "$work/ready/" 2>/dev/null || true
}

# Whether the program is still running (a child that has ended but not been waited for
# is not).
app_running() {
  local state
  read -r _ _ state _ 2>/dev/null <"/proc/$app_pid/stat" || return 1
  [ "$state" != Z ]
}
