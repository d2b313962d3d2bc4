#!/usr/bin/env bash
# Catalogue loading as whole processes next to the same queries through SQLite's C API: time and
# peak memory at 100,000 and 1,000,000 questions (200 topics, 2,000 subtopics), medians of
# interleaved runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin="$QUIZLOOM_BENCH_BUILD/bench/bench_catalogue"
runs=${QUIZLOOM_BENCH_RUNS:-11}
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

for size in 100000 1000000; do
  store="$work/store-$size.mdb"
  "$bin" make "$store" "$size" 200 "$here/../../schema/quizloom.sql"
  label=$([ "$size" = 100000 ] && echo 100k || echo 1m)
  : >"$work/load" ; : >"$work/plain"
  for ((i = 0; i < runs; i++)); do
    for mode in load plain; do
      start=$EPOCHREALTIME
      rows=$(/usr/bin/time -f "%M" -o "$work/t" "${pin[@]}" "$bin" "$mode" "$store")
      end=$EPOCHREALTIME
      [ "$rows" = $((size + 2200)) ] || { echo "bench_catalogue $mode read $rows rows" >&2; exit 1; }
      echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(cat "$work/t")" >>"$work/$mode"
    done
  done
  lt=$(cut -d' ' -f1 "$work/load" | median); pt=$(cut -d' ' -f1 "$work/plain" | median)
  lm=$(cut -d' ' -f2 "$work/load" | median); pm=$(cut -d' ' -f2 "$work/plain" | median)
  echo "store.load_$label.loaders_time $lt s"
  echo "store.load_$label.c_api_time $pt s"
  echo "store.load_$label.time_ratio $(awk -v a="$lt" -v b="$pt" 'BEGIN {printf "%.2f", a / b}') ratio"
  echo "store.load_$label.loaders_peak $((lm / 1024)) MB"
  echo "store.load_$label.c_api_peak $((pm / 1024)) MB"
  echo "store.load_$label.memory_ratio $(awk -v a="$lm" -v b="$pm" 'BEGIN {printf "%.2f", a / b}') ratio"
done
