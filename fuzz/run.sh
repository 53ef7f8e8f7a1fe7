#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build dir and runs each for
# a short fixed time, all at once. A crash, a sanitizer report, a leak or a
# hang (an input running longer than the per-input limit) fails the run.
# Installs nothing: clang and its libFuzzer runtime must be present.
#   fuzz/run.sh [build dir] [seconds per target]   (JOBS: parallel build jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-15}
targets=(bgf bmf q2f tqm bsl raw_texels tga sgi link link94 spline drift_scene events)

cmake -S . -B "$build" -DGEX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target fuzz_seeds "${targets[@]/#/fuzz_}"

work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
"$build/fuzz/fuzz_seeds" "$work/corpus"

declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t" "$work/artifacts/$t"
  "$build/fuzz/fuzz_$t" "$work/corpus/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -artifact_prefix="$work/artifacts/$t/" >"$work/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=()
for t in "${targets[@]}"; do
  if ! wait "${pids[$t]}"; then failed+=("$t"); fi
done

for t in "${targets[@]}"; do
  echo "== fuzz_$t: $(grep -E '^(#[0-9]+|Done)' "$work/$t.log" | tail -1)"
done
if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "== fuzz_$t FAILED"
    tail -n 30 "$work/$t.log"
    for a in "$work/artifacts/$t"/*; do
      [ -f "$a" ] || continue
      echo "-- rerun of $a"
      "$build/fuzz/fuzz_$t" "$a" 2>&1 | tail -n 40 || true
    done
  done
  exit 1
fi
echo "== all fuzz targets ran clean for ${seconds}s each"
