#!/usr/bin/env bash
# Export and import of 1,000 questions next to zip -q and unzip -q (see bench_exchange.cpp), the
# import of 1,000 and 10,000 questions with pictures named N.jpg and N.JPG next to unzip -q (see
# bench_import.cpp), export and import of 10,000 questions whose texts are all outside
# Windows-1252 next to the same with plain texts (see bench_texts.cpp), and the peak memory of
# whole export and import processes next to zip's and unzip's on the same files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
schema="$here/../../schema/quizloom.sql"
bench="$QUIZLOOM_BENCH_BUILD/bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench/bench_exchange" "$schema" "$work/timed"
"$bench/bench_import" "$schema" "$work/timed" 2>/dev/null
"$bench/bench_texts" "$schema" "$work/texts" "${TEXTS_COUNT:-10000}"

# Peak resident memory (kB) of one process, as /usr/bin/time reports it.
peak() { /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 && cat "$work/peak"; }

for n in ${PEAK_COUNTS:-1000 10000}; do
  # Export: staging and packing n questions in one process (which first draws its pictures), and
  # zip -q packing the same staged files.
  w="$work/export-$n"
  mine=$(peak "$bench/bench_exchange" "$schema" "$w" "$n" --pack-only)
  (cd "$w/program/Export" && ls >"$w/list.txt" && /usr/bin/time -f %M -o "$work/peak" zip -q "$w/zipq.zip" -@ <"$w/list.txt")
  echo "exchange.export-${n}q.peak_memory $mine kB"
  echo "exchange.export-${n}q.zip_q_peak_memory $(cat "$work/peak") kB"
  rm -rf "$w"
  for ext in jpg JPG; do
    # Import: unpacking and importing one archive in one process, and unzip -q unpacking it.
    w="$work/import-$n-$ext"
    mkdir -p "$w"
    "$bench/bench_import" "$schema" "$w" --make-archive "$w/a.zip" "$n" "$ext" 2>/dev/null
    mine=$(peak "$bench/bench_import" "$schema" "$w" --import-once "$w/a.zip")
    theirs=$(peak unzip -q "$w/a.zip" -d "$w/unzipped")
    echo "exchange.import-${n}q-$ext.peak_memory $mine kB"
    echo "exchange.import-${n}q-$ext.unzip_q_peak_memory $theirs kB"
    rm -rf "$w"
  done
done

# Export and import of the texts in one process each, plain and outside Windows-1252.
n=${TEXTS_COUNT:-10000}
for kind in plain unicode; do
  echo "exchange.texts-${n}q.${kind}_export_and_import_peak_memory $(peak "$bench/bench_texts" "$schema" "$work/texts-once" "$n" --once "$kind") kB"
  rm -rf "$work/texts-once"
done
