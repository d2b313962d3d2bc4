#!/usr/bin/env bash
# Presentation builder benchmarks, every figure a whole process beside its peer in the same runs:
# - the recount after a click on a subtopic in the create window (10,000 questions, 200 topics,
#   2,000 subtopics): the window in a process of its own clicking, beside the same counts by the
#   sqlite3 tool (bench/startup/clicks.sh);
# - a 500-question deck with captions and key by quizloom-deck and by the create window (deck_bench
#   create-window: the window in a process of its own, Create pressed), beside PptxGenJS writing the
#   same slides (node; installed from npm into the build folder when missing), and the test sheet
#   (PDF) of the same draw by both, beside img2pdf of the same pictures and beside the deck;
# - the deck tool at 500 and 10,000 questions of distinct pictures, and at 500, 5,000 and 10,000
#   questions whose pictures came in through the import, beside PptxGenJS and zip -0.
# A peer that is not installed (node and npm, img2pdf, sqlite3) is skipped, saying so.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}" && pwd)
bench=$build/bench/deck/deck_bench
bin=$build/bin
clicks=$build/bench/startup/startup_clicks
for t in deck_bench startup_store startup_clicks quizloom-deck quizloom-bank; do
  [ -x "$build/bench/deck/$t" ] || [ -x "$build/bench/startup/$t" ] || [ -x "$bin/$t" ] ||
    cmake --build "$build" --target "$t" >/dev/null
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The windows' settings file in the bench's own folder, not the user's.
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none XDG_CONFIG_HOME=$work/config
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# The recount: DECK_CLICKS clicks (default 200) on one subtopic entry, switching it off and on,
# each recounting the 10,000 questions; what they add to the window's process, per click.
if command -v sqlite3 >/dev/null; then
  # shellcheck source=bench/startup/clicks.sh
  . "$here/../startup/clicks.sh"
  "$build/bench/startup/startup_store" "$here/../../schema/quizloom.sql" "$work/recount" 10000 200
  n_clicks=${DECK_CLICKS:-200}
  clicks_run "$work/recount" "$n_clicks" 7 subtopic
  ours=$(clicks_added ours subtopic open "$n_clicks") peer=$(clicks_added peer subtopic open "$n_clicks")
  echo "deck.refresh-selection.10000q-200t-2000s $ours ms"
  echo "deck.refresh-selection.10000q-200t-2000s.sqlite3 $peer ms"
  awk -v a="$ours" -v b="$peer" 'BEGIN { printf "deck.refresh-selection.10000q-200t-2000s.time_vs_sqlite3 %.3f ratio\n", a / b }'
  echo "deck.refresh-selection.10000q-200t-2000s.open_process $(clicks_median ours open) ms"
  echo "deck.refresh-selection.10000q-200t-2000s.sqlite3_open_process $(clicks_median peer open) ms"
  rm -rf "$work/recount"
else
  echo "# no sqlite3 tool (package sqlite3): the recount's figures skipped" >&2
fi

# PptxGenJS for the peer's decks, from npm into the build folder once.
node_dir=$build/bench/deck/node
pptxgenjs=
if command -v node >/dev/null; then
  if [ -d "$node_dir/node_modules/pptxgenjs" ]; then
    pptxgenjs=yes
  elif command -v npm >/dev/null; then
    mkdir -p "$node_dir"
    npm install --silent --no-audit --no-fund --prefix "$node_dir" pptxgenjs@3 >/dev/null && pptxgenjs=yes
  fi
fi
[ -n "$pptxgenjs" ] || echo "# no node with PptxGenJS (node and npm install it): the PptxGenJS figures skipped" >&2
img2pdf=$(command -v img2pdf || true)
[ -n "$img2pdf" ] || echo "# no img2pdf (Debian package img2pdf): the sheet's img2pdf figures skipped" >&2

# Milliseconds of one whole process (bash's clock); a failed run fails the benchmark.
process_ms() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$work/err" || { echo "deck: $* failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

# The 500-question deck and sheet: quizloom-deck draws all 500 (captions and key are its default),
# PptxGenJS writes the same slides from the same pictures, img2pdf puts the same pictures on Letter
# pages. Seven turns, medians.
"$bench" prepare "$work/deck500" 2>/dev/null
draw=(--home "$work/deck500" --assessment Bench --count 500 --seed 1 --force)
pictures=()
for ((i = 1; i <= 500; i++)); do pictures+=("$work/deck500/Files/$i.jpg"); done
ours=() windows=() theirs=() sheets=() window_sheets=() img=()
for run in 1 2 3 4 5 6 7; do
  ours+=("$(QUIZLOOM_STORE= process_ms "$bin/quizloom-deck" "${draw[@]}" --output "$work/ours.pptx")")
  rm -rf "$work/deck500/Presentations"
  windows+=("$(QUIZLOOM_STORE= process_ms "$bench" create-window "$work/deck500" 500 pptx)")
  [ -z "$pptxgenjs" ] ||
    theirs+=("$(process_ms node "$here/pptxgenjs_deck.js" "$node_dir/node_modules" "$work/deck500/Files" "$work/pptxgenjs.pptx")")
  sheets+=("$(QUIZLOOM_STORE= process_ms "$bin/quizloom-deck" "${draw[@]}" --pdf "$work/sheet.pdf")")
  window_sheets+=("$(QUIZLOOM_STORE= process_ms "$bench" create-window "$work/deck500" 500 pdf)")
  [ -z "$img2pdf" ] || img+=("$(process_ms "$img2pdf" --pagesize Letter "${pictures[@]}" -o "$work/img2pdf.pdf")")
done
ls "$work"/deck500/Presentations/*.pptx "$work"/deck500/Presentations/*.pdf >/dev/null
m_ours=$(median "${ours[@]}") m_window=$(median "${windows[@]}")
echo "deck.pptx-500q-key.time $m_ours ms"
echo "deck.pptx-500q-key.window-time $m_window ms"
pptx_size=$(stat -c %s "$work/ours.pptx")
if [ -n "$pptxgenjs" ]; then
  m_theirs=$(median "${theirs[@]}")
  echo "deck.pptx-500q-key.pptxgenjs-time $m_theirs ms"
  awk -v a="$m_ours" -v b="$m_theirs" 'BEGIN { printf "deck.pptx-500q-key.time_vs_pptxgenjs %.3f ratio\n", a / b }'
  awk -v a="$m_window" -v b="$m_theirs" 'BEGIN { printf "deck.pptx-500q-key.window-time_vs_pptxgenjs %.3f ratio\n", a / b }'
fi
echo "deck.pptx-500q-key.size $pptx_size bytes"
[ -z "$pptxgenjs" ] || echo "deck.pptx-500q-key.pptxgenjs-size $(stat -c %s "$work/pptxgenjs.pptx") bytes"
m_pdf=$(median "${sheets[@]}") m_window_pdf=$(median "${window_sheets[@]}")
echo "deck.pdf-500q-key.time $m_pdf ms"
echo "deck.pdf-500q-key.window-time $m_window_pdf ms"
awk -v a="$m_pdf" -v b="$m_ours" 'BEGIN { printf "deck.pdf-500q-key.time_vs_pptx %.3f ratio\n", a / b }'
pdf_size=$(stat -c %s "$work/sheet.pdf")
if [ -n "$img2pdf" ]; then
  m_img=$(median "${img[@]}")
  echo "deck.pdf-500q-key.img2pdf-time $m_img ms"
  awk -v a="$m_pdf" -v b="$m_img" 'BEGIN { printf "deck.pdf-500q-key.time_vs_img2pdf %.3f ratio\n", a / b }'
  awk -v a="$m_window_pdf" -v b="$m_img" 'BEGIN { printf "deck.pdf-500q-key.window-time_vs_img2pdf %.3f ratio\n", a / b }'
fi
echo "deck.pdf-500q-key.size $pdf_size bytes"
awk -v a="$pdf_size" -v b="$pptx_size" 'BEGIN { printf "deck.pdf-500q-key.size_vs_pptx %.3f ratio\n", a / b }'
[ -z "$img2pdf" ] || echo "deck.pdf-500q-key.img2pdf-size $(stat -c %s "$work/img2pdf.pdf") bytes"
rm -rf "$work/deck500"

# Whole processes of the deck tool on decks of distinct pictures: 500 questions from the program
# folder and from a PostgreSQL server of the bench's own (the same bank copied there, beside the
# folder), and 10,000 questions, with their peak memory, beside PptxGenJS's deck of the same
# pictures. Medians of 5 runs (3 at 10,000).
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
# PptxGenJS's deck of the same pictures in the same turns (its figures when it is there).
peer_deck() {  # pictures folder, count, file of the times
  [ -z "$pptxgenjs" ] || timed node "$here/pptxgenjs_deck.js" "$node_dir/node_modules" "$1" "$work/peer.pptx" "$2" >>"$3"
}
peer_figures() {  # figure's name, file of ours, file of the peer's
  [ -n "$pptxgenjs" ] || return 0
  local o p
  o=$(col_median 1 <"$2") p=$(col_median 1 <"$3")
  echo "$1.pptxgenjs-time $p s"
  awk -v a="$o" -v b="$p" -v n="$1" 'BEGIN { printf "%s.time_vs_pptxgenjs %.3f ratio\n", n, a / b }'
  echo "$1.pptxgenjs-peak $(( $(col_median 2 <"$3") / 1024 )) MB"
}
: >"$work/folder"; : >"$work/big"; : >"$work/folder-peer"; : >"$work/big-peer"
for run in 1 2 3 4 5; do
  QUIZLOOM_STORE= timed "$bin/quizloom-deck" --home "$work/bank500" "${deck_args[@]}" --output "$work/f.pptx" >>"$work/folder"
  peer_deck "$work/bank500/Files" 500 "$work/folder-peer"
done
for run in 1 2 3; do
  QUIZLOOM_STORE= timed "$bin/quizloom-deck" --home "$work/bank10k" --assessment Bench --count 10000 --seed 1 --force \
    --output "$work/big.pptx" >>"$work/big"
  peer_deck "$work/bank10k/Files" 10000 "$work/big-peer"
done
rm -f "$work/peer.pptx"
echo "deck.cli-500q-folder.time $(col_median 1 <"$work/folder") s"
echo "deck.cli-500q-folder.peak $(( $(col_median 2 <"$work/folder") / 1024 )) MB"
peer_figures deck.cli-500q-folder "$work/folder" "$work/folder-peer"
echo "deck.cli-10000q-folder.time $(col_median 1 <"$work/big") s"
echo "deck.cli-10000q-folder.peak $(( $(col_median 2 <"$work/big") / 1024 )) MB"
echo "deck.cli-10000q-folder.size $(( $(stat -c %s "$work/big.pptx") / 1048576 )) MB"
peer_figures deck.cli-10000q-folder "$work/big" "$work/big-peer"
rm -rf "$work/bank10k" "$work/big.pptx"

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
    peer_deck "$work/imported/Files" "$n" "$work/peer"
    rm -f "$work/stored.zip"
    (cd "$work/imported" && timed zip -0 -q -r "$work/stored.zip" Files) >>"$work/zip"
  done
  o=$(col_median 1 <"$work/ours") z=$(col_median 1 <"$work/zip")
  echo "deck.cli-${n}q-imported.time $o s"
  echo "deck.cli-${n}q-imported.zip0-time $z s"
  awk -v a="$o" -v b="$z" -v n="$n" 'BEGIN { printf "deck.cli-%sq-imported.time_vs_zip0 %.3f ratio\n", n, a / b }'
  echo "deck.cli-${n}q-imported.peak $(( $(col_median 2 <"$work/ours") / 1024 )) MB"
  peer_figures "deck.cli-${n}q-imported" "$work/ours" "$work/peer"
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
