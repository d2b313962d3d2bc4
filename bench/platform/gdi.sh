#!/usr/bin/env bash
# By hand, not in bench/run's set: the drawing layer's hot paths timed inside one process (1920x1080
# 24-bit BitBlt against memcpy, HALFTONE reductions). No program users run does this drawing on its
# own: it is part of saving a question (bench/platform/run.sh times that as a whole process beside
# ImageMagick) and of the encoder (bench/jpeg beside cjpeg). For work on the drawing layer itself.
set -euo pipefail
build=${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}
cmake --build "$build" --target gdi_bench >/dev/null
"$build/bench/bin/gdi_bench"
