#!/usr/bin/env bash
# Peak resident memory and wall time of the headless runs the memory target is about:
# start-up, one episode, and each whole book. Usage: bench/measure_memory.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: measure_memory.sh BUILD_DIR}
exe=${EXE:-$build/inkvale}
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run() {
  local label=$1
  shift
  rm -rf "$scratch/data"
  /usr/bin/time -v "$exe" --data-dir "$scratch/data" "$@" >"$scratch/out" 2>"$scratch/time" || true
  local rss wall cpu
  rss=$(awk -F: '/Maximum resident set size/ {print $2}' "$scratch/time")
  wall=$(awk '/Elapsed \(wall clock\)/ {print $NF}' "$scratch/time")
  # CPU time is steadier than wall time on a busy machine.
  cpu=$(awk -F: '/User time|System time/ {t += $2} END {printf "%.1f s cpu", t}' "$scratch/time")
  printf '%-24s %7.1f MB %9s %12s  %s\n' "$label" "$(echo "$rss / 1024" | bc -l)" "$wall" "$cpu" \
    "$(grep -o 'played [0-9]* elements.*' "$scratch/out" | tail -1)"
}

run "start-up (300 frames)" --headless --frames 300 --log-level none
run "one episode (vlm1)" --headless --autoplay --seed 1 --log-level none \
  --bundle "$build/content/TESTING/android/vlm1"
run "whole book Velmora" --headless --autoplay --seed 1 --book Velmora --log-level none
run "whole book Zenquil" --headless --autoplay --seed 1 --book Zenquil --log-level none
