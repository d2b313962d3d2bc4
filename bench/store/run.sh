#!/usr/bin/env bash
# Catalogue loading of 100,000 questions next to a plain sqlite3 scan.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$QUIZLOOM_BENCH_BUILD/bench/bench_catalogue" "$here/../../schema/quizloom.sql" "$work"
