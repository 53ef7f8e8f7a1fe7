#!/usr/bin/env bash
# Builds the project, then flies soar through the bundled example against
# the emulated board with the key script: fly, turn, save a frame dump,
# write the recorded path, Escape.
#
#   bash examples/run-soar.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target soar example_files >/dev/null

run="$build/examples/run"
cd "$run"
rm -f dump*.tga lastrun.spl lastrun.sfx
status=0
gexarg=@gexarg.txt ../../apps/soar/soar soar.scn < keys.txt > soar.log 2>&1 || status=$?
echo "soar ended with status $status (its console output: $PWD/soar.log)"
echo "frame dump:    $PWD/dump0.tga"
echo "recorded path: $PWD/lastrun.spl (events: $PWD/lastrun.sfx)"
