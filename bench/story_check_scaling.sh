#!/usr/bin/env bash
# Times `inkvale-story check` and `compile` on the compile bench's scripts (10k to 500k lines,
# clean and with a warning every 20 lines) for one build of the tool, or two side by side.
#
#   bench/story_check_scaling.sh BUILD_DIR [OTHER_TOOL ...]
#
# BUILD_DIR holds bench/story_compile_bench (which writes the scripts) and inkvale-story; each
# OTHER_TOOL is another inkvale-story to time on the same files (an older build, say).
# Prints seconds of wall time, the best of three runs (one run for 500k lines).
set -euo pipefail
build=${1:?usage: story_check_scaling.sh BUILD_DIR [OTHER_TOOL ...]}
shift
tools=("$build/inkvale-story" "$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/story_compile_bench" --write-scripts "$work"
mkdir -p "$work/out"

best() {  # best wall seconds of N runs of the command after N
  local runs=$1 best=
  shift
  for ((i = 0; i < runs; ++i)); do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [[ -z $best ]] || (($(echo "$t < $best" | bc))); then best=$t; fi
  done
  printf '%.3f' "$best"
}

printf '%-8s %-7s %-8s' command lines script
for tool in "${tools[@]}"; do printf ' %12s' "$(basename "$(dirname "$tool")")"; done
printf '\n'
for command in check compile; do
  for kind in clean warned; do
    for lines in 10000 50000 100000 500000; do
      runs=3
      ((lines == 500000)) && runs=1
      printf '%-8s %-7s %-8s' "$command" "$lines" "$kind"
      for tool in "${tools[@]}"; do
        args=("$command" --book "$work/bench.book" "$work/$kind$lines.story")
        [[ $command == compile ]] && args+=(-o "$work/out")
        printf ' %12s' "$(best "$runs" "$tool" "${args[@]}")"
      done
      printf '\n'
    done
  done
done
