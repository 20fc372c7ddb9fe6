#!/bin/sh
# Draws the book moments in this folder: the bot plays each book once (seed 7) to leave a
# reader's state behind, then each moment starts at its element with the state of the episodes
# before it and is drawn after five seconds. Then the README's pictures of the running game are
# taken from its window on a private Xvfb (home-phone, chapter-stats-phone; needs Xvfb, xdotool
# and ImageMagick, and the build's tests/window_readme_shots).
#   docs/screenshots/take_screenshots.sh build/booksplay           everything
#   docs/screenshots/take_screenshots.sh build/booksplay window    only the window pictures
set -e
build=$(cd "${1:?usage: take_screenshots.sh BUILD_DIR [window]}" && pwd)
only=${2:-}
out=$(cd "$(dirname "$0")" && pwd)
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for prefix in vlm zql; do
  for c in 1 2 3 4 5; do
    mkdir -p "$work/$prefix/$c"
    [ "$c" -gt 1 ] && cp -r "$work/$prefix/$((c - 1))/." "$work/$prefix/$c/"
    "$build/inkvale" --headless --autoplay --next-episode --seed 7 --data-dir "$work/$prefix/$c" \
      --bundle "$build/content/TESTING/android/$prefix$c" > /dev/null 2>&1
  done
done

# book chapter node name layouts
while read -r prefix chapter node name layouts; do
  [ -z "$prefix" ] && continue
  [ "$only" = window ] && continue
  state=$((chapter > 1 ? chapter - 1 : 1))
  for device in $layouts; do
    data="$work/shot"
    rm -rf "$data" && cp -r "$work/$prefix/$state" "$data"
    "$build/inkvale" --headless --data-dir "$data" --bundle "$build/content/TESTING/android/$prefix$chapter" \
      --chapter "$chapter" --node "$node" --frames 300 --device "$device" \
      --screenshot "$out/$prefix$chapter-$name-$device.png" > /dev/null 2>&1
    # Half size keeps the folder small; the pictures stay readable.
    if command -v convert > /dev/null; then
      convert "$out/$prefix$chapter-$name-$device.png" -resize 50% "$out/$prefix$chapter-$name-$device.png"
    fi
  done
done <<'LIST'
vlm 1 60 choice phone tablet
vlm 1 53 love-interest phone
vlm 1 89 hidden-objects phone
vlm 1 95 journal phone
vlm 1 105 premium phone tablet
vlm 1 135 challenge phone tablet
vlm 1 139 closet phone
vlm 2 1 dream phone
vlm 1 36 name-input phone
vlm 4 49 time-cave phone
zql 1 5 computer-chat phone tablet
zql 1 43 love-interest phone tablet
zql 1 63 closet phone
zql 1 80 challenge phone
zql 1 106 time-cave phone
zql 2 13 dream phone
zql 3 82 name-input phone
zql 3 87 hidden-objects phone
zql 4 69 premium phone tablet
zql 5 148 journal phone
LIST

# The running game in its window, halved like the rest: the home as a returning player finds it
# (the first episode played, the next one offered), and the chapter statistics at the end of the
# first episode (played to its end, so they list the player's own choices).
mkdir -p "$work/stats"
"$build/inkvale" --headless --autoplay --seed 7 --data-dir "$work/stats" \
  --bundle "$build/content/TESTING/android/vlm1" > /dev/null 2>&1
"$build/tests/window_readme_shots" --game "$build/inkvale" --content "$build/content" \
  --home-data "$work/vlm/1" --stats-data "$work/stats" \
  --bundle "$build/content/TESTING/android/vlm1" --out "$out"
for name in home-phone chapter-stats-phone; do
  convert "$out/$name.png" -resize 50% "$out/$name.png"
done
