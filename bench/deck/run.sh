#!/usr/bin/env bash
# Presentation builder benchmarks: the recount, and a 500-question deck written by us and by
# PptxGenJS side by side (installed from npm into the build folder when missing), and the test
# sheet (PDF) of the same draw against our .pptx of it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}" && pwd)
bench=$build/bench/deck/deck_bench
[ -x "$bench" ] || cmake --build "$build" --target deck_bench >/dev/null
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none

"$bench" refresh 2>/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" prepare "$work" 2>/dev/null

node_dir=$build/bench/deck/node
if [ ! -d "$node_dir/node_modules/pptxgenjs" ]; then
  mkdir -p "$node_dir"
  npm install --silent --no-audit --no-fund --prefix "$node_dir" pptxgenjs@3 >/dev/null
fi

ours=() theirs=() sheets=()
for run in 1 2 3 4 5 6 7; do
  rm -rf "$work/Presentations"
  ours+=("$("$bench" pptx "$work" 2>/dev/null)")
  theirs+=("$(node "$here/pptxgenjs_deck.js" "$node_dir/node_modules" "$work/Files" "$work/pptxgenjs.pptx")")
  sheets+=("$("$bench" pdf "$work" 2>/dev/null)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
m_ours=$(median "${ours[@]}")
m_theirs=$(median "${theirs[@]}")
echo "deck.pptx-500q-key.time $m_ours ms"
echo "deck.pptx-500q-key.pptxgenjs-time $m_theirs ms"
awk -v a="$m_ours" -v b="$m_theirs" 'BEGIN { printf "deck.pptx-500q-key.time_vs_pptxgenjs %.3f ratio\n", a / b }'
ls "$work"/Presentations/*.pptx >/dev/null
echo "deck.pptx-500q-key.size $(stat -c %s "$work"/Presentations/*.pptx) bytes"
echo "deck.pptx-500q-key.pptxgenjs-size $(stat -c %s "$work/pptxgenjs.pptx") bytes"
m_pdf=$(median "${sheets[@]}")
echo "deck.pdf-500q-key.time $m_pdf ms"
awk -v a="$m_pdf" -v b="$m_ours" 'BEGIN { printf "deck.pdf-500q-key.time_vs_pptx %.3f ratio\n", a / b }'
pdf_size=$(stat -c %s "$work/sheet.pdf") pptx_size=$(stat -c %s "$work"/Presentations/*.pptx)
echo "deck.pdf-500q-key.size $pdf_size bytes"
awk -v a="$pdf_size" -v b="$pptx_size" 'BEGIN { printf "deck.pdf-500q-key.size_vs_pptx %.3f ratio\n", a / b }'

# Whole processes of the deck tool on decks of distinct pictures: 500 questions from the program
# folder and from a PostgreSQL server of the bench's own (the same bank copied there), and the
# peak memory of a 10,000-question deck. Medians of 5 runs.
bin=$build/bin
[ -x "$bin/quizloom-deck" ] && [ -x "$bin/quizloom-bank" ] || cmake --build "$build" --target quizloom-deck quizloom-bank >/dev/null
# Each timed run on one processor, the last of those this script may run on (bench/run gives it a
# set of its own).
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')")
"$bench" bank "$work/bank500" 500 2>/dev/null
"$bench" bank "$work/bank10k" 10000 2>/dev/null
timed() {  # prints "seconds peak-KB" of one run of the command
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/t" "${pin[@]}" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
  end=$EPOCHREALTIME
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(cat "$work/t")"
}
col_median() { cut -d' ' -f"$1" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
deck_args=(--assessment Bench --count 500 --seed 1 --force)
: >"$work/folder"; : >"$work/big"
for run in 1 2 3 4 5; do
  QUIZLOOM_STORE= timed "$bin/quizloom-deck" --home "$work/bank500" "${deck_args[@]}" --output "$work/f.pptx" >>"$work/folder"
done
for run in 1 2 3; do
  QUIZLOOM_STORE= timed "$bin/quizloom-deck" --home "$work/bank10k" --assessment Bench --count 10000 --seed 1 --force \
    --output "$work/big.pptx" >>"$work/big"
done
echo "deck.cli-500q-folder.time $(col_median 1 <"$work/folder") s"
echo "deck.cli-500q-folder.peak $(( $(col_median 2 <"$work/folder") / 1024 )) MB"
echo "deck.cli-10000q-folder.time $(col_median 1 <"$work/big") s"
echo "deck.cli-10000q-folder.peak $(( $(col_median 2 <"$work/big") / 1024 )) MB"
echo "deck.cli-10000q-folder.size $(( $(stat -c %s "$work/big.pptx") / 1048576 )) MB"

# Whole processes at 500, 5,000 and 10,000 questions on banks whose pictures came in through the
# import (deck_bench's distinct screenshots exported and imported, as a teacher's archives come
# in), in turns with their peers: PptxGenJS writing the same slides from the same pictures (the
# node process), and `zip -0 -q` storing the same pictures. Medians of DECK_SCALE_RUNS (default 3).
imported_bank() {  # folder, question count
  "$bench" bank "$work/made" "$2" 2>/dev/null
  "$bin/quizloom-bank" export Bench "$work/made.zip" --store "$work/made" >/dev/null
  "$bin/quizloom-bank" init --store "$1" >/dev/null
  "$bin/quizloom-bank" import "$work/made.zip" --name Bench --store "$1" >/dev/null
  rm -rf "$work/made" "$work/made.zip"
}
for n in 500 5000 10000; do
  imported_bank "$work/imported" "$n"
  : >"$work/ours"; : >"$work/peer"; : >"$work/zip"
  for ((run = 0; run < ${DECK_SCALE_RUNS:-3}; run++)); do
    QUIZLOOM_STORE= timed "$bin/quizloom-deck" --home "$work/imported" --assessment Bench --count "$n" --seed 1 --force \
      --output "$work/scale.pptx" >>"$work/ours"
    timed node "$here/pptxgenjs_deck.js" "$node_dir/node_modules" "$work/imported/Files" "$work/peer.pptx" "$n" >>"$work/peer"
    rm -f "$work/stored.zip"
    (cd "$work/imported" && timed zip -0 -q -r "$work/stored.zip" Files) >>"$work/zip"
  done
  o=$(col_median 1 <"$work/ours") p=$(col_median 1 <"$work/peer") z=$(col_median 1 <"$work/zip")
  echo "deck.cli-${n}q-imported.time $o s"
  echo "deck.cli-${n}q-imported.pptxgenjs-time $p s"
  echo "deck.cli-${n}q-imported.zip0-time $z s"
  awk -v a="$o" -v b="$p" -v n="$n" 'BEGIN { printf "deck.cli-%sq-imported.time_vs_pptxgenjs %.3f ratio\n", n, a / b }'
  awk -v a="$o" -v b="$z" -v n="$n" 'BEGIN { printf "deck.cli-%sq-imported.time_vs_zip0 %.3f ratio\n", n, a / b }'
  echo "deck.cli-${n}q-imported.peak $(( $(col_median 2 <"$work/ours") / 1024 )) MB"
  echo "deck.cli-${n}q-imported.pptxgenjs-peak $(( $(col_median 2 <"$work/peer") / 1024 )) MB"
  rm -rf "$work/imported" "$work/stored.zip" "$work/peer.pptx" "$work/scale.pptx"
done

server=$here/../../tests/support/pg_test_server.sh
if ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  state="$work/pg.state"
  "$server" start "$state"
  trap '"$server" stop "$state"; rm -rf "$work"' EXIT
  url=$(sed -n 1p "$state")
  "$bin/quizloom-bank" init --store "$url" >/dev/null
  "$bin/quizloom-bank" copy --from "$work/bank500" --to "$url" >/dev/null
  : >"$work/server"
  for run in 1 2 3 4 5; do
    QUIZLOOM_STORE="$url" timed "$bin/quizloom-deck" --home "$work/bank500" "${deck_args[@]}" --output "$work/s.pptx" >>"$work/server"
  done
  st=$(col_median 1 <"$work/server") ft=$(col_median 1 <"$work/folder")
  echo "deck.cli-500q-server.time $st s"
  echo "deck.cli-500q-server.peak $(( $(col_median 2 <"$work/server") / 1024 )) MB"
  awk -v a="$st" -v b="$ft" 'BEGIN { printf "deck.cli-500q-server.time_vs_folder %.2f ratio\n", a / b }'
  cmp -s "$work/f.pptx" "$work/s.pptx" && echo "# the server's deck has the folder's pictures" >&2 || true
fi
