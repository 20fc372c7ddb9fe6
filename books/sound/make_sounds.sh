#!/bin/sh
# Writes the books' looping background sounds with sox (Debian package sox):
#   velmora.ogg  the lake at night: a low organ drone over lapping water, a far bell now and then
#   zenquil.ogg  the sky city: a warm pad with a slow plucked arpeggio (18 s of it, then a rest) over a soft wind
# Each is 24 s long; the pad notes repeat whole within the loop so the seam is quiet.
set -e
cd "$(dirname "$0")"
len=24
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate="-r 22050"

# Velmora: A1/E2/A2 drone with slow tremolo, brown-noise water swelling and ebbing, a bell.
sox -n $rate -c 1 "$tmp/drone.wav" synth $len sine 55 sine 82.41 sine 110 remix - \
  tremolo 0.125 40 gain -14
sox -n $rate -c 1 "$tmp/water.wav" synth $len brownnoise lowpass 500 tremolo 0.25 70 gain -8
sox -n $rate -c 1 "$tmp/bell1.wav" synth 4 pluck 440 pluck 659.25 remix - fade 0 4 3.5 gain -16 pad 3 17
sox -n $rate -c 1 "$tmp/bell2.wav" synth 4 pluck 392 pluck 587.33 remix - fade 0 4 3.5 gain -18 pad 15 5
sox -m "$tmp/drone.wav" "$tmp/water.wav" "$tmp/bell1.wav" "$tmp/bell2.wav" -C 2 velmora.ogg \
  reverb 60 50 80 trim 0 $len fade 0.3 $len 0.3 norm -6

# Zenquil: Fmaj7 pad with a chorus, a C major pentatonic arpeggio every 0.75 s, pink-noise wind.
sox -n $rate -c 1 "$tmp/pad.wav" synth $len sine 174.61 sine 220 sine 261.63 sine 329.63 remix - \
  tremolo 0.0833 30 chorus 0.7 0.9 55 0.4 0.25 2 -s gain -14
notes="523.25 587.33 659.25 783.99 880 783.99 659.25 587.33"
i=0
parts=""
for n in $notes $notes $notes; do
  at=$(awk "BEGIN { printf \"%.2f\", $i * 0.75 }")
  rest=$(awk "BEGIN { printf \"%.2f\", $len - $at - 1.5 }")
  sox -n $rate -c 1 "$tmp/n$i.wav" synth 1.5 pluck $n fade 0 1.5 1.2 gain -20 pad $at $rest
  parts="$parts $tmp/n$i.wav"
  i=$((i + 1))
done
sox -n $rate -c 1 "$tmp/wind.wav" synth $len pinknoise bandpass 900 400 tremolo 0.1667 60 gain -22
sox -m "$tmp/pad.wav" "$tmp/wind.wav" $parts -C 2 zenquil.ogg \
  reverb 50 50 70 trim 0 $len fade 0.3 $len 0.3 norm -6
