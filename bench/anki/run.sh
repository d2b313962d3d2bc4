#!/usr/bin/env bash
# The Anki package beside the exchange archive: whole quizloom-bank export processes of one
# assessment of 10,000 questions (distinct pictures, made by deck_bench bank) into a .zip archive
# and into an .apkg package, interleaved, medians of 5 runs each; their peak memory and sizes.
#   ANKI_BENCH_QUESTIONS  the number of questions (default 10000)
set -euo pipefail
build=$(cd "${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}" && pwd)
bin=$build/bin
maker=$build/bench/deck/deck_bench
[ -x "$maker" ] && [ -x "$bin/quizloom-bank" ] || cmake --build "$build" --target deck_bench quizloom-bank >/dev/null
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none QUIZLOOM_STORE=
n=${ANKI_BENCH_QUESTIONS:-10000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$maker" bank "$work/bank" "$n" 2>/dev/null

timed() {  # prints "seconds peak-KB" of one run of the command
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/t" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(cat "$work/t")"
}
col_median() { cut -d' ' -f"$1" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

: >"$work/zip"; : >"$work/anki"
for run in 1 2 3 4 5; do
  timed "$bin/quizloom-bank" export Bench "$work/out.zip" --force --store "$work/bank" >>"$work/zip"
  timed "$bin/quizloom-bank" export Bench "$work/out.apkg" --format anki --force --store "$work/bank" >>"$work/anki"
done
# A package that is not whole measured nothing: every question's picture and note must be in it.
entries=$(unzip -Z1 "$work/out.apkg" | wc -l)
[ "$entries" -eq $((n + 2)) ] || { echo "bench/anki: the package has $entries entries, not $((n + 2))" >&2; exit 1; }

zt=$(col_median 1 <"$work/zip") at=$(col_median 1 <"$work/anki")
zm=$(col_median 2 <"$work/zip") am=$(col_median 2 <"$work/anki")
zs=$(stat -c %s "$work/out.zip") as=$(stat -c %s "$work/out.apkg")
echo "anki.export-${n}q.time $at s"
echo "anki.export-${n}q.zip_time $zt s"
awk -v a="$at" -v b="$zt" -v n="$n" 'BEGIN { printf "anki.export-%dq.time_vs_zip %.2f ratio\n", n, a / b }'
echo "anki.export-${n}q.peak_memory $am kB"
echo "anki.export-${n}q.zip_peak_memory $zm kB"
awk -v a="$am" -v b="$zm" -v n="$n" 'BEGIN { printf "anki.export-%dq.peak_memory_vs_zip %.2f ratio\n", n, a / b }'
echo "anki.export-${n}q.size $((as / 1048576)) MB"
echo "anki.export-${n}q.zip_size $((zs / 1048576)) MB"
