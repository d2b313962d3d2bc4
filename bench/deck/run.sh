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
