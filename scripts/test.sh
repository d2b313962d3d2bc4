#!/usr/bin/env bash
# Builds Quizloom with its tests and runs every test with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --test
build="$root/build-test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIZLOOM_TESTS=ON -DQUIZLOOM_BENCH=OFF >/dev/null
if ! cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1; then
  grep -E 'error|Error' "$build/build.log" | head -40
  exit 1
fi
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
