#!/usr/bin/env bash
# The exchange as teachers and scripts run it, every figure a whole process beside its peer in the
# same runs (interleaved, medians of EXCHANGE_BENCH_RUNS runs, default 5):
# - export of 1,000 and 10,000 questions (a picture of its own each, about 75 KB) through the export
#   window (exchange_bench export-window: the window in a process of its own, its dialogs
#   answered) and through quizloom-bank export, beside zip -q -r of the same pictures;
# - import of that archive through the import window and quizloom-bank import (each into an empty
#   bank), beside unzip -q;
# - export and import (quizloom-bank) of 10,000 questions whose texts are all outside Windows-1252,
#   beside the same with plain texts;
# - the round trip, quizloom-bank export and then import into an empty bank, at 10,000 and 100,000
#   questions with small pictures (about 9 KB, so that 100,000 fit an ordinary disk), beside zip -q -r
#   and unzip -q of the same pictures: time per question and peak memory, 100,000 against 10,000.
# Time is the process's wall time (bash's clock), memory its peak resident size (/usr/bin/time).
#   EXCHANGE_BENCH_COUNTS      export and import sizes (default "1000 10000")
#   EXCHANGE_BENCH_TEXTS       the size of the texts' export and import (default 10000)
#   EXCHANGE_BENCH_ROUND_TRIP  round-trip sizes (default "10000 100000"); skipped, saying so, when
#                              the disk has less free space than they need
set -euo pipefail
build=$(cd "${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}" && pwd)
bin=$build/bin
bench=$build/bench/exchange/exchange_bench
[ -x "$bench" ] && [ -x "$bin/quizloom-bank" ] || cmake --build "$build" --target exchange_bench quizloom-bank >/dev/null
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none QUIZLOOM_STORE=
runs=${EXCHANGE_BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timed() {  # prints "seconds peak-kB" of one run of the command; a failed run fails the benchmark
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/t" "$@" >/dev/null 2>"$work/err" || { echo "exchange: $* failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(cat "$work/t")"
}
col_median() { cut -d' ' -f"$1" "$2" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# name, file of ours, file of the peer, the peer's name: time, peak memory and their ratios
report() {
  local name=$1 ours=$2 peer=$3 peer_name=$4 t p m q
  t=$(col_median 1 "$ours") p=$(col_median 1 "$peer") m=$(col_median 2 "$ours") q=$(col_median 2 "$peer")
  echo "$name.time $t s"
  echo "$name.${peer_name}_time $p s"
  echo "$name.time_vs_$peer_name $(ratio "$t" "$p") ratio"
  echo "$name.peak_memory $m kB"
  echo "$name.${peer_name}_peak_memory $q kB"
}
# What an archive holds, entry by entry (size, CRC, name), without the dates.
entries() { unzip -v "$1" | awk '$1 ~ /^[0-9]+$/ && NF >= 8 {print $1, $7, $8}'; }
fresh_bank() { rm -rf "$1"; "$bin/quizloom-bank" init --store "$1" >/dev/null; }

for n in ${EXCHANGE_BENCH_COUNTS:-1000 10000}; do
  bank=$work/bank-$n
  name=$("$bench" bank "$bank" "$n" 2>/dev/null)
  : >"$work/window" ; : >"$work/tool" ; : >"$work/zip"
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/window.zip" "$work/tool.zip" "$work/zip.zip"
    timed "$bench" export-window "$bank" "$name" "$work/window.zip" >>"$work/window"
    timed "$bin/quizloom-bank" export "$name" "$work/tool.zip" --store "$bank" >>"$work/tool"
    timed env -C "$bank" zip -q -r "$work/zip.zip" Files >>"$work/zip"
  done
  # What was timed must be whole, and the same through the window and the tool.
  [ "$(unzip -Z1 "$work/tool.zip" | wc -l)" -eq $((n + 4)) ] || { echo "exchange: the archive is not whole" >&2; exit 1; }
  cmp -s <(entries "$work/window.zip") <(entries "$work/tool.zip") ||
    { echo "exchange: the window's and the tool's archives differ" >&2; exit 1; }
  report "exchange.export-${n}q.window" "$work/window" "$work/zip" zip_q_r
  report "exchange.export-${n}q.tool" "$work/tool" "$work/zip" zip_q_r
  echo "exchange.export-${n}q.archive_size $(stat -c %s "$work/tool.zip") bytes"
  echo "exchange.export-${n}q.zip_q_r_archive_size $(stat -c %s "$work/zip.zip") bytes"

  : >"$work/window" ; : >"$work/tool" ; : >"$work/unzip"
  for ((i = 0; i < runs; i++)); do
    fresh_bank "$work/into-window"
    timed "$bench" import-window "$work/into-window" "$work/tool.zip" Imported >>"$work/window"
    fresh_bank "$work/into-tool"
    timed "$bin/quizloom-bank" import "$work/tool.zip" --name Imported --store "$work/into-tool" >>"$work/tool"
    rm -rf "$work/unzipped"
    timed unzip -q "$work/tool.zip" -d "$work/unzipped" >>"$work/unzip"
  done
  [ "$(find "$work/into-tool/Files" -type f | wc -l)" -eq "$n" ] || { echo "exchange: the import is not whole" >&2; exit 1; }
  report "exchange.import-${n}q.window" "$work/window" "$work/unzip" unzip_q
  report "exchange.import-${n}q.tool" "$work/tool" "$work/unzip" unzip_q
  rm -rf "$bank" "$work"/into-* "$work/unzipped" "$work"/*.zip
done

# Texts outside Windows-1252 (record files with stand-ins and the exact texts beside them) beside
# plain texts, export and import through the tool.
n=${EXCHANGE_BENCH_TEXTS:-10000}
declare -A names
for kind in plain unicode; do names[$kind]=$("$bench" bank "$work/texts-$kind" "$n" --pictures small --texts "$kind" 2>/dev/null); done
for f in plain-export unicode-export plain-import unicode-import; do : >"$work/$f"; done
for ((i = 0; i < runs; i++)); do
  for kind in plain unicode; do
    rm -f "$work/$kind.zip"
    timed "$bin/quizloom-bank" export "${names[$kind]}" "$work/$kind.zip" --store "$work/texts-$kind" >>"$work/$kind-export"
    fresh_bank "$work/into-$kind"
    timed "$bin/quizloom-bank" import "$work/$kind.zip" --name Imported --store "$work/into-$kind" >>"$work/$kind-import"
  done
done
unzip -Z1 "$work/unicode.zip" | grep -qx QuizloomTexts.txt || { echo "exchange: no exact texts in the archive" >&2; exit 1; }
report "exchange.texts-${n}q.unicode_export" "$work/unicode-export" "$work/plain-export" plain_export
report "exchange.texts-${n}q.unicode_import" "$work/unicode-import" "$work/plain-import" plain_import
rm -rf "$work"/texts-* "$work"/into-* "$work"/*.zip

# The round trip at sizes an order of magnitude apart, with small pictures; the disk must hold a
# bank, its archive, the bank imported from it and the peers' copies (about 60 KB a question).
sizes=${EXCHANGE_BENCH_ROUND_TRIP:-10000 100000}
largest=$(printf '%s\n' $sizes | sort -g | tail -1)
free_kb=$(df --output=avail -k "$work" | tail -1)
if [ "$free_kb" -lt $((largest * 60)) ]; then
  echo "# exchange: the round trip at $largest questions needs $((largest * 60 / 1024)) MB free, $((free_kb / 1024)) MB are: skipped" >&2
  exit 0
fi
declare -A per_question peak
for n in $sizes; do
  bank=$work/round-$n
  name=$("$bench" bank "$bank" "$n" --pictures small 2>/dev/null)
  for f in export import zip unzip; do : >"$work/$f"; done
  for ((i = 0; i < ${EXCHANGE_BENCH_ROUND_TRIP_RUNS:-3}; i++)); do
    rm -f "$work/round.zip" "$work/zip.zip"
    timed "$bin/quizloom-bank" export "$name" "$work/round.zip" --store "$bank" >>"$work/export"
    fresh_bank "$work/into"
    timed "$bin/quizloom-bank" import "$work/round.zip" --name Imported --store "$work/into" >>"$work/import"
    timed env -C "$bank" zip -q -r "$work/zip.zip" Files >>"$work/zip"
    rm -rf "$work/unzipped"
    timed unzip -q "$work/zip.zip" -d "$work/unzipped" >>"$work/unzip"
  done
  [ "$(find "$work/into/Files" -type f | wc -l)" -eq "$n" ] || { echo "exchange: the round trip lost pictures" >&2; exit 1; }
  e=$(col_median 1 "$work/export") i=$(col_median 1 "$work/import") z=$(col_median 1 "$work/zip") u=$(col_median 1 "$work/unzip")
  em=$(col_median 2 "$work/export") im=$(col_median 2 "$work/import")
  total=$(awk -v a="$e" -v b="$i" 'BEGIN {printf "%.4f", a + b}') peer=$(awk -v a="$z" -v b="$u" 'BEGIN {printf "%.4f", a + b}')
  peak[$n]=$((em > im ? em : im))
  per_question[$n]=$(awk -v t="$total" -v n="$n" 'BEGIN {printf "%.5f", t * 1000 / n}')
  echo "exchange.round-trip-${n}q.export_time $e s"
  echo "exchange.round-trip-${n}q.import_time $i s"
  echo "exchange.round-trip-${n}q.time $total s"
  echo "exchange.round-trip-${n}q.zip_q_r_and_unzip_q_time $peer s"
  echo "exchange.round-trip-${n}q.time_vs_zip_q_r_and_unzip_q $(ratio "$total" "$peer") ratio"
  echo "exchange.round-trip-${n}q.time_per_question ${per_question[$n]} ms"
  echo "exchange.round-trip-${n}q.export_peak_memory $em kB"
  echo "exchange.round-trip-${n}q.import_peak_memory $im kB"
  echo "exchange.round-trip-${n}q.zip_q_r_peak_memory $(col_median 2 "$work/zip") kB"
  echo "exchange.round-trip-${n}q.unzip_q_peak_memory $(col_median 2 "$work/unzip") kB"
  echo "exchange.round-trip-${n}q.archive_size $(stat -c %s "$work/round.zip") bytes"
  rm -rf "$bank" "$work/into" "$work/unzipped" "$work"/*.zip
done
smallest=$(printf '%s\n' $sizes | sort -g | head -1)
if [ "$smallest" != "$largest" ]; then
  echo "exchange.round-trip.time_per_question_${largest}q_vs_${smallest}q $(ratio "${per_question[$largest]}" "${per_question[$smallest]}") ratio"
  echo "exchange.round-trip.peak_memory_${largest}q_vs_${smallest}q $(ratio "${peak[$largest]}" "${peak[$smallest]}") ratio"
fi
