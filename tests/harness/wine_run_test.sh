#!/usr/bin/env bash
# The wrapper that runs test programs under Wine passes a test program exactly when the
# program finished its test run with exit code 0, however Wine ends the process after that.
#   wine_run_test.sh <wine-run> <sample program>
set -uo pipefail
wine_run=$1 sample=$2
failures=0

# Runs the sample through the wrapper and compares the wrapper's verdict with the expected
# one; with "killed-after-exit" as the last argument, the wine command is killed the way
# Wine's server kills a process that has ended but not yet exited.
check() {
  local label=$1 end=$2 expected=$3 kill_after=${4:-}
  local dir rc
  dir=$(mktemp -d)
  if [ -n "$kill_after" ]; then
    # A wine that runs the real one, then dies by SIGKILL as the launcher's process would.
    printf '#!/bin/sh\n"%s" "$@"\nkill -KILL $$\n' "$(command -v wine)" >"$dir/wine"
    chmod +x "$dir/wine"
  fi
  PATH="$dir:$PATH" TARVELIN_SAMPLE_END=$end "$wine_run" --test "$sample" >"$dir/out" 2>&1
  rc=$?
  if { [ "$expected" = pass ] && [ $rc -ne 0 ]; } || { [ "$expected" = fail ] && [ $rc -eq 0 ]; }; then
    echo "FAILED: $label: expected $expected, wrapper exited with $rc; its output:"
    cat "$dir/out"
    failures=$((failures + 1))
  else
    echo "ok: $label ($expected)"
  fi
  rm -rf "$dir"
}

check "every test passed" pass pass
check "a test failed" fail fail
check "a fault in a static destructor after main" crash-at-exit fail
check "every test passed, then the wine command was killed" pass pass killed-after-exit
check "a test failed, then the wine command was killed" fail fail killed-after-exit
check "a fault at exit, then the wine command was killed" crash-at-exit fail killed-after-exit

# Killed from outside in the middle of its run, the program is still given exit code 0 by
# Wine; it must fail all the same. A word of its own on its command line tells its process
# apart from any other run of the sample (a suite of another build folder may run beside).
dir=$(mktemp -d)
word="hang-$$-$RANDOM"
TARVELIN_SAMPLE_END=hang "$wine_run" --test "$sample" "$word" >"$dir/out" 2>&1 &
runner=$!
# The program's own process: its command line starts with its path (the launcher's starts
# with the launcher's, the wrapper's with the shell).
name=$(basename "$sample")
own="^[^ ]*${name//./\\.} $word\$"
for _ in $(seq 600); do
  pgrep -f "$own" >/dev/null && break
  sleep 0.1
done
sleep 1 # well into its run
if pkill -KILL -f "$own"; then
  wait "$runner"
  rc=$?
  if [ $rc -eq 0 ]; then
    echo "FAILED: killed in the middle of its run: the wrapper passed it; its output:"
    cat "$dir/out"
    failures=$((failures + 1))
  else
    echo "ok: killed in the middle of its run (fail)"
  fi
else
  echo "FAILED: the hanging sample never started"
  failures=$((failures + 1))
  pkill -KILL -f "$word"
fi
rm -rf "$dir"

[ $failures -eq 0 ]
