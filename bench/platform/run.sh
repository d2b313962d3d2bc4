#!/usr/bin/env bash
# The drawing layer as users meet it: the add-question window saving a pasted screenshot, the window
# in a process of its own (capture_bench save-window), beside ImageMagick turning the same PNG into a
# JPEG of the same quality and chroma halving. The save copies the picture through the drawing layer
# into the encoder's surface and halves its chroma with the HALFTONE stretch; it also writes the
# question's row. The screenshots are the build's corpus (tools/mkscreens): a 1920x1080 desktop and
# an 833x569 question. Whole processes in turns, medians of PLATFORM_RUNS (default 11), the time by
# bash's clock and the peak memory by /usr/bin/time. Skipped, saying so, without ImageMagick.
# (gdi.sh, by hand, times the drawing layer's hot paths inside one process.)
set -euo pipefail
build=$(cd "${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}" && pwd)
bench=$build/bench/platform/capture_bench
[ -x "$bench" ] || cmake --build "$build" --target capture_bench >/dev/null
runs=${PLATFORM_RUNS:-11}
# ImageMagick's program by its own name first (version 7's magick, Debian's convert-im6.q16), so
# that what is timed is ImageMagick and nothing in front of it.
convert=$(command -v magick || command -v convert-im6.q16 || command -v convert || true)
if [ -z "$convert" ]; then
  echo "# no ImageMagick (Debian package imagemagick): the capture figures skipped" >&2
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The window's settings file in the bench's own folder, not the user's.
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none QUIZLOOM_STORE= XDG_CONFIG_HOME=$work/config

timed() {  # prints "milliseconds peak-kB" of one run of the command; a failed run fails the benchmark
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/t" "$@" >/dev/null 2>"$work/err" || { echo "platform: $* failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f", (b - a) * 1000}') $(cat "$work/t")"
}
col_median() { cut -d' ' -f"$1" "$2" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

for picture in desktop-1920x1080 question-833x569; do
  png=$build/corpus/$picture.png
  [ -f "$png" ] || cmake --build "$build" --target corpus >/dev/null
  : >"$work/ours"; : >"$work/peer"
  for ((i = 0; i < runs; i++)); do
    "$bench" folder "$work/folder" 2>/dev/null  # an empty program folder each time: question 1
    timed "$bench" save-window "$work/folder" "$png" >>"$work/ours"
    rm -f "$work/convert.jpg"
    timed "$convert" "$png" -quality 75 -sampling-factor 2x2 "$work/convert.jpg" >>"$work/peer"
  done
  [ -s "$work/folder/Files/1.jpg" ] || { echo "platform: the window saved no picture" >&2; exit 1; }
  name=platform.save-question-${picture#*-}
  t=$(col_median 1 "$work/ours") p=$(col_median 1 "$work/peer")
  echo "$name.time $t ms"
  echo "$name.convert_time $p ms"
  awk -v a="$t" -v b="$p" -v n="$name" 'BEGIN {printf "%s.time_vs_convert %.3f ratio\n", n, a / b}'
  echo "$name.peak_memory $(col_median 2 "$work/ours") kB"
  echo "$name.convert_peak_memory $(col_median 2 "$work/peer") kB"
  echo "$name.size $(stat -c %s "$work/folder/Files/1.jpg") bytes"
  echo "$name.convert_size $(stat -c %s "$work/convert.jpg") bytes"
done
