#!/usr/bin/env bash
# Builds Tarvelin and every test, then runs them all under Wine (GUI tests under Xvfb).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
prepare_wine
keep_wineserver
# Wine's services and desktop start with the first program and stay for the whole run,
# so start them once, on the virtual display, before test programs start side by side.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0/wine-run" cmd /c exit >/dev/null 2>&1
  cd "$0" && ctest --output-on-failure -j "$(nproc)" "$@"' "$BUILD" "$@"
