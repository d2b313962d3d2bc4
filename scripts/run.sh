#!/usr/bin/env bash
# Builds Quizloom in Release and starts it on the program folder beside the executable
# (build/bin, holding Quizloom.mdb and Files/), unless QUIZLOOM_HOME names another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DQUIZLOOM_TESTS=OFF -DQUIZLOOM_BENCH=OFF >/dev/null
if ! cmake --build "$root/build" -j"$(nproc)" --target quizloom quizloom-deck quizloom-bank program_folder >"$root/build/build.log" 2>&1; then
  grep -E 'error|Error' "$root/build/build.log" | head -40
  exit 1
fi
exec "$root/build/bin/quizloom" "$@"
