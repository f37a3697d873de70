# Sourced by the scripts that drive the real window: starts Xvfb on a free display and
# ondokei with the simulated heating water in it, then clicks スタート. Sets `work` (a
# temporary folder, the program's current folder), `app_pid` and `window`; everything is
# stopped and removed when the calling script exits.
#   start_recording_window ONDOKEI LOG
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_recording_window() {
  local ondokei=$1 log=$2 display=""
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
  (cd "$work" && exec "$ondokei" --sim=heating --scale=1 >"$log" 2>&1) &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^ondokei' | head -n 1)
  [ -n "$window" ] || { echo "no window"; cat "$log"; exit 1; }
  sleep 1
  # スタート: the main window's Start button, cells 66..76 of rows 18..20 (8 x 16 each).
  xdotool mousemove --window "$window" 568 312 click 1
}
