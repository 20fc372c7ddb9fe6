#!/bin/sh
# Writes the books' background music and the game's sound effects with sox (Debian package sox).
#
# Music: two tracks a book, each a 64 s loop of eight 8 s chords (the game plays a book's tracks
# one after the other, so a ten-minute episode hears each a few times, never one loop on end):
#   velmora.ogg    the lake at night: A minor pads over lapping water, a far bell now and then
#   velmora-2.ogg  the lamplighters' guild: D dorian pads, a plucked harp, a low drone
#   zenquil.ogg    the sky city: Fmaj7 pads with a plucked pentatonic arpeggio over soft wind
#   zenquil-2.ogg  the tea house: E flat major pads, a slow chime melody, a brighter wind
# Effects, short and quiet (fx-NAME.ogg; the game names them by the moment):
#   tap, option, coin, diamond, ring, message, notification, achievement, page
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate="-r 22050"
seg=8

# A note name's frequency (A4 = 440), for the chord lists below.
hz() { awk -v n="$1" 'BEGIN {
  split("C C# D D# E F F# G G# A A# B", names, " ");
  name = substr(n, 1, length(n) - 1); oct = substr(n, length(n));
  for (i = 1; i <= 12; i++) if (names[i] == name) k = i - 1;
  printf "%.2f", 440 * 2 ^ ((k - 9) / 12 + (oct - 4)) }'; }

# pads OUT "C3 E3 G3" "A2 C3 E3" ...: one swelling chord of $seg seconds per argument.
pads() {
  out=$1; shift
  list=""
  i=0
  for chord in "$@"; do
    set -- $chord
    synth=""
    for n in "$@"; do synth="$synth sine $(hz "$n")"; done
    sox -n $rate -c 1 "$tmp/pad$i.wav" synth $seg $synth remix - fade q 1.5 $seg 1.5 gain -19
    list="$list $tmp/pad$i.wav"
    i=$((i + 1))
  done
  sox $list "$out"
}

# plucks OUT STEP "notes of chord 1" "notes of chord 2" ...: the chord's notes in turn, a pluck
# every STEP seconds across each chord's $seg seconds.
plucks() {
  out=$1; step=$2; shift 2
  total=$(($# * seg))
  parts=""
  c=0
  for chord in "$@"; do
    set -- $chord
    count=$(awk "BEGIN { print int($seg / $step) }")
    j=0
    while [ $j -lt $count ]; do
      k=$((j % $# + 1))
      eval "note=\${$k}"
      at=$(awk "BEGIN { printf \"%.2f\", $c * $seg + $j * $step }")
      rest=$(awk "BEGIN { r = $total - $at - 1.5; if (r < 0) r = 0; printf \"%.2f\", r }")
      sox -n $rate -c 1 "$tmp/p$c-$j.wav" synth 1.5 pluck $(hz "$note") fade 0 1.5 1.2 gain -13 pad $at $rest
      parts="$parts $tmp/p$c-$j.wav"
      j=$((j + 1))
    done
    c=$((c + 1))
  done
  sox -m $parts "$out" trim 0 $total
}

len=$((8 * seg))

# Velmora 1: Am F C G Am Dm E Am.
pads "$tmp/v1pad.wav" "A2 C3 E3" "F2 A2 C3" "C3 E3 G3" "G2 B2 D3" "A2 C3 E3" "D3 F3 A3" "E2 G#2 B2" "A2 C3 E3"
sox -n $rate -c 1 "$tmp/water.wav" synth $len brownnoise lowpass 500 tremolo 0.25 70 gain -10
sox -n $rate -c 1 "$tmp/bell1.wav" synth 4 pluck 440 pluck 659.25 remix - fade 0 4 3.5 gain -18 pad 5 $((len - 9))
sox -n $rate -c 1 "$tmp/bell2.wav" synth 4 pluck 392 pluck 587.33 remix - fade 0 4 3.5 gain -20 pad 37 $((len - 41))
sox -m "$tmp/v1pad.wav" "$tmp/water.wav" "$tmp/bell1.wav" "$tmp/bell2.wav" -C 0 velmora.ogg \
  reverb 60 50 80 trim 0 $len fade 0.5 $len 0.5 norm -6

# Velmora 2: Dm G Am C Dm Bb F A, a harp on the chords' notes.
pads "$tmp/v2pad.wav" "D3 F3 A3" "G2 B2 D3" "A2 C3 E3" "C3 E3 G3" "D3 F3 A3" "A#2 D3 F3" "F2 A2 C3" "A2 C#3 E3"
plucks "$tmp/v2harp.wav" 0.5 "D4 F4 A4 C5" "G4 B4 D5" "A4 C5 E5" "C5 E5 G5" "D5 A4 F4" "A#4 D5 F5" "F4 A4 C5" "A4 C#5 E5"
sox -n $rate -c 1 "$tmp/drone.wav" synth $len sine 73.42 sine 110 remix - tremolo 0.125 30 gain -18
sox -m "$tmp/v2pad.wav" "$tmp/v2harp.wav" "$tmp/drone.wav" -C 0 velmora-2.ogg \
  reverb 55 50 75 trim 0 $len fade 0.5 $len 0.5 norm -6

# Zenquil 1: Fmaj7 Dm7 Bbmaj7 C twice, a pentatonic arpeggio every 0.75 s.
pads "$tmp/z1pad.wav" "F3 A3 C4 E4" "D3 F3 A3 C4" "A#2 D3 F3 A3" "C3 E3 G3" "F3 A3 C4 E4" "D3 F3 A3 C4" "A#2 D3 F3 A3" "C3 E3 G3 A#3"
plucks "$tmp/z1arp.wav" 0.75 "C5 D5 E5 G5 A5" "D5 F5 A5 C6" "A#4 D5 F5 A5" "C5 E5 G5" "A5 G5 E5 D5 C5" "F5 D5 C5 A4" "D5 F5 A5" "G4 C5 E5 G5"
sox -n $rate -c 1 "$tmp/wind.wav" synth $len pinknoise bandpass 900 400 tremolo 0.1667 60 gain -24
sox -m "$tmp/z1pad.wav" "$tmp/z1arp.wav" "$tmp/wind.wav" -C 0 zenquil.ogg \
  reverb 50 50 70 trim 0 $len fade 0.5 $len 0.5 norm -6

# Zenquil 2: Eb Cm Ab Bb Eb Gm Ab Bb, a slow chime melody.
pads "$tmp/z2pad.wav" "D#3 G3 A#3" "C3 D#3 G3" "G#2 C3 D#3" "A#2 D3 F3" "D#3 G3 A#3" "G2 A#2 D3" "G#2 C3 D#3" "A#2 D3 F3 G#3"
plucks "$tmp/z2mel.wav" 2 "G5 A#5 D#6 A#5" "G5 D#5 C5 D#5" "C6 G#5 D#5 C5" "D5 F5 A#5 F5" "A#5 G5 D#5 G5" "D5 G5 A#5 D6" "C6 D#6 C6 G#5" "A#5 F5 D5 A#4"
sox -n $rate -c 1 "$tmp/wind2.wav" synth $len pinknoise bandpass 1400 600 tremolo 0.125 50 gain -26
sox -m "$tmp/z2pad.wav" "$tmp/z2mel.wav" "$tmp/wind2.wav" -C 0 zenquil-2.ogg \
  reverb 60 50 80 trim 0 $len fade 0.5 $len 0.5 norm -6

# Effects.
# fx NAME "INPUT ..." "EFFECT ...": the effect file from its parts.
fx() { sox $2 -C 0 "fx-$1.ogg" $3; }
sox -n $rate -c 1 "$tmp/tap.wav" synth 0.06 sine 1400 fade q 0.002 0.06 0.05 gain -14
fx tap "$tmp/tap.wav" "norm -14"
sox -n $rate -c 1 "$tmp/o1.wav" synth 0.4 pluck 880 fade 0 0.4 0.3 pad 0 0.12
sox -n $rate -c 1 "$tmp/o2.wav" synth 0.4 pluck 1318.5 fade 0 0.4 0.3 pad 0.12 0
fx option "-m $tmp/o1.wav $tmp/o2.wav" "reverb 30 norm -10"
sox -n $rate -c 1 "$tmp/c1.wav" synth 0.3 pluck 1568 pluck 2093 remix - fade 0 0.3 0.25 pad 0 0.08
sox -n $rate -c 1 "$tmp/c2.wav" synth 0.3 pluck 2093 pluck 2637 remix - fade 0 0.3 0.25 pad 0.08 0
fx coin "-m $tmp/c1.wav $tmp/c2.wav" "norm -10"
for k in 0 1 2 3; do
  f=$(echo "1760 2217.5 2637 3520" | cut -d' ' -f$((k + 1)))
  sox -n $rate -c 1 "$tmp/d$k.wav" synth 0.5 pluck $f fade 0 0.5 0.45 pad $(awk "BEGIN { print $k * 0.06 }") $(awk "BEGIN { print (3 - $k) * 0.06 }")
done
fx diamond "-m $tmp/d0.wav $tmp/d1.wav $tmp/d2.wav $tmp/d3.wav" "reverb 50 norm -10"
sox -n $rate -c 1 "$tmp/r.wav" synth 0.4 sine 440 sine 480 remix - tremolo 20 90 fade q 0.01 0.4 0.02 pad 0 0.2
fx ring "$tmp/r.wav $tmp/r.wav" "norm -12"
sox -n $rate -c 1 "$tmp/m1.wav" synth 0.1 sine 1046.5 fade q 0.005 0.1 0.04 pad 0 0.02
sox -n $rate -c 1 "$tmp/m2.wav" synth 0.14 sine 1568 fade q 0.005 0.14 0.08
fx message "$tmp/m1.wav $tmp/m2.wav" "norm -12"
sox -n $rate -c 1 "$tmp/n.wav" synth 0.8 pluck 784 pluck 1174.7 remix - fade 0 0.8 0.7
fx notification "$tmp/n.wav" "reverb 40 norm -12"
parts=""
i=0
for n in C5 E5 G5 C6; do
  at=$(awk "BEGIN { print $i * 0.11 }")
  sox -n $rate -c 1 "$tmp/a$i.wav" synth 0.9 pluck $(hz $n) fade 0 0.9 0.7 pad $at $(awk "BEGIN { print 0.4 - $at }")
  parts="$parts $tmp/a$i.wav"
  i=$((i + 1))
done
fx achievement "-m $parts" "reverb 50 norm -9"
sox -n $rate -c 1 "$tmp/pg.wav" synth 0.3 whitenoise highpass 1500 lowpass 6000 fade q 0.08 0.3 0.2
fx page "$tmp/pg.wav" "norm -18"
