#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine: all of them, or those named
# (e.g. scripts/bench.sh run_all runs bench_run_all.exe).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
prepare_wine
keep_wineserver
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for exe in "$BUILD"/bench/bench_*.exe; do
    [ -e "$exe" ] || continue
    names+=("$(basename "$exe" .exe | sed 's/^bench_//')")
  done
fi
for name in "${names[@]}"; do
  echo "== $name"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/wine-run" "$BUILD/bench/bench_$name.exe"
done
