#!/usr/bin/env bash
# Drawing-layer throughput: 1920x1080 24-bit BitBlt against memcpy, and HALFTONE reductions.
set -euo pipefail
build=${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}
cmake --build "$build" --target gdi_bench >/dev/null
"$build/bench/bin/gdi_bench"
