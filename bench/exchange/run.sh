#!/usr/bin/env bash
# Export and import of 1,000 questions next to zip -q and unzip -q (see bench_exchange.cpp).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$QUIZLOOM_BENCH_BUILD/bench/bench_exchange" "$here/../../schema/quizloom.sql" "$work" \
  "$QUIZLOOM_BENCH_BUILD/corpus/question-833x569.png"
