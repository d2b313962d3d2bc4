#!/usr/bin/env bash
# Export and import of 1,000 questions next to zip -q and unzip -q (see bench_exchange.cpp).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$QUIZLOOM_BENCH_BUILD/bench/bench_exchange" "$here/../../schema/quizloom.sql" "$work"
# Import of 1,000 and 10,000 questions, pictures named N.jpg and N.JPG, next to unzip -q.
"$QUIZLOOM_BENCH_BUILD/bench/bench_import" "$here/../../schema/quizloom.sql" "$work"
