#!/usr/bin/env bash
# Times the whole-book bot of one or more builds of the game, side by side in one run:
#
#   bench/book_bot_compare.sh GAME [OTHER_GAME ...]
#
# Each GAME is an `inkvale` with its packed content next to it (build/release/inkvale, or a copy
# of an older build's). Both books, seed 1, from a clean data folder each; prints wall seconds
# and CPU seconds (user + system, all threads), and whether the transcripts agree.
set -euo pipefail
games=("$@")
[[ ${#games[@]} -gt 0 ]] || { echo "usage: book_bot_compare.sh GAME [OTHER_GAME ...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-8s %-40s %8s %8s %s\n' book game wall_s cpu_s transcript
for book in Velmora Zenquil; do
  first=
  for game in "${games[@]}"; do
    data="$work/data-$RANDOM"
    out="$work/out-$RANDOM"
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$game" --headless --autoplay --book "$book" \
      --data-dir "$data" --log-level none >"$out" 2>/dev/null || true
    read -r wall user sys <"$work/time"
    cpu=$(echo "$user + $sys" | bc)
    same=
    if [[ -z $first ]]; then first=$out; same=reference; elif cmp -s "$first" "$out"; then same=same; else same=differs; fi
    printf '%-8s %-40s %8s %8s %s (%s)\n' "$book" "$game" "$wall" "$cpu" "$same" "$(tail -3 "$out" | head -1)"
  done
done
