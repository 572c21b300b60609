#!/usr/bin/env bash
# Builds Tarvelin.exe and starts it under Wine, on the user's display. Without a display it
# runs under Xvfb instead, saves a screenshot once the report has had time to appear, and
# closes the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
# The same configuration as the test command, so the two share one build folder; only the
# program itself is built here.
build Tarvelin
prepare_wine
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$BUILD/Tarvelin.exe"
fi

shot="$BUILD/run-screenshot.png"
wait_seconds=${TARVELIN_RUN_SECONDS:-15}
echo "No display: running under Xvfb for ${wait_seconds} s; screenshot: $shot"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wine "$1" &
  pid=$!
  sleep "$3"
  import -window root "$2"
  # Esc closes the window the way a user would; the program then ends on its own.
  window=$(xdotool search --name "^Corvane" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && xdotool key --window "$window" Escape 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  wait "$pid"
  echo "exit code $?"
  wineserver -k >/dev/null 2>&1 || true
' run "$BUILD/Tarvelin.exe" "$shot" "$wait_seconds"
echo "Screenshot saved to $shot"
