#!/usr/bin/env bash
# The test sheet beside the deck of the same draw, whole processes of quizloom-deck: --pdf against
# --output .pptx at 500 and 5,000 questions, run in turns (sheet, deck, sheet, deck, ...), each
# with its median time and the largest peak resident memory; and the sheet's size against the
# bytes of the pictures it holds. The bank is one a teacher would have: deck_bench's distinct
# screenshots exported and imported into a program folder of its own, as archives come in.
#   SHEET_RUNS  runs of each (default 5)
set -euo pipefail
build=$(cd "${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}" && pwd)
bin=$build/bin
bench=$build/bench/deck/deck_bench
[ -x "$bench" ] && [ -x "$bin/quizloom-deck" ] && [ -x "$bin/quizloom-bank" ] ||
  cmake --build "$build" --target deck_bench quizloom-deck quizloom-bank >/dev/null
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none QUIZLOOM_STORE=
runs=${SHEET_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: "seconds peak-KB" of the whole process.
measure() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/t" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(cat "$work/t")"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { sort -g | tail -1; }

# A program folder of n questions whose pictures came in through the import.
imported_bank() {
  local n=$1 made=$work/made$1 folder=$work/bank$1
  "$bench" bank "$made" "$n" 2>/dev/null
  "$bin/quizloom-bank" export Bench "$work/bank$n.zip" --store "$made" >/dev/null
  "$bin/quizloom-bank" init --store "$folder" >/dev/null
  "$bin/quizloom-bank" import "$work/bank$n.zip" --name Bench --store "$folder" >/dev/null
  rm -rf "$made" "$work/bank$n.zip"
}

for n in 500 5000; do
  imported_bank "$n"
  folder=$work/bank$n
  draw=(--home "$folder" --assessment Bench --count "$n" --seed 1 --force)
  : >"$work/sheet"
  : >"$work/deck"
  for ((r = 0; r < runs; r++)); do
    measure "$bin/quizloom-deck" "${draw[@]}" --pdf "$work/s.pdf" >>"$work/sheet"
    measure "$bin/quizloom-deck" "${draw[@]}" --output "$work/d.pptx" >>"$work/deck"
  done
  st=$(cut -d' ' -f1 <"$work/sheet" | median) dt=$(cut -d' ' -f1 <"$work/deck" | median)
  echo "sheet.pdf-${n}q.time $st s"
  echo "sheet.pdf-${n}q.deck-time $dt s"
  awk -v a="$st" -v b="$dt" -v n="$n" 'BEGIN { printf "sheet.pdf-%sq.time_vs_deck %.3f ratio\n", n, a / b }'
  echo "sheet.pdf-${n}q.time-range $(cut -d' ' -f1 <"$work/sheet" | sort -g | sed -n '1p;$p' | paste -sd- -) s"
  echo "sheet.pdf-${n}q.deck-time-range $(cut -d' ' -f1 <"$work/deck" | sort -g | sed -n '1p;$p' | paste -sd- -) s"
  echo "sheet.pdf-${n}q.peak $(( $(cut -d' ' -f2 <"$work/sheet" | largest) / 1024 )) MB"
  echo "sheet.pdf-${n}q.deck-peak $(( $(cut -d' ' -f2 <"$work/deck" | largest) / 1024 )) MB"
  # Every picture of the bank is on the sheet (the draw takes them all).
  pictures=$(cat "$folder"/Files/*.jpg | wc -c)
  size=$(stat -c %s "$work/s.pdf")
  echo "sheet.pdf-${n}q.size $size bytes"
  echo "sheet.pdf-${n}q.pictures-size $pictures bytes"
  awk -v a="$size" -v b="$pictures" -v n="$n" 'BEGIN { printf "sheet.pdf-%sq.size_vs_pictures %.3f ratio\n", n, a / b }'
  rm -rf "$folder"
done
