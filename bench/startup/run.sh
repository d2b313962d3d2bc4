#!/usr/bin/env bash
# Start-up to a ready create window (lists filled, count shown: the program's "ready" line) and to
# the end of its process, next to its peer: one catalogue load (the same three listings through
# SQLite's C API, as a whole process).
# One assessment with 0, 100,000 and 1,000,000 questions in 20 and 200 topics of 10 subtopics.
# Then single clicks in the create window at 1,000,000 questions. Medians of runs alternating the
# two programs.
#   QUIZLOOM_STARTUP_RUNS     runs per figure (default 5)
#   QUIZLOOM_STARTUP_PROGRAM  the quizloom executable to time (default: the build's own)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}" && pwd)
bin=$build/bench/startup
for t in startup_store startup_load startup_clicks quizloom; do
  [ -x "$bin/$t" ] || [ -x "$build/bin/$t" ] || cmake --build "$build" --target "$t" >/dev/null
done
program=${QUIZLOOM_STARTUP_PROGRAM:-$build/bin/quizloom}
runs=${QUIZLOOM_STARTUP_RUNS:-5}
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none QUIZLOOM_STARTUP_RUNS=$runs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
# Milliseconds one run of the command takes, the whole process; a failed run fails the benchmark.
run_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/stderr" || { echo "startup: $* failed:" >&2; cat "$work/stderr" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v d=$((end - start)) 'BEGIN { printf "%.1f", d / 1e6 }'
}

# Milliseconds from the start of the program to its "ready" line (the create window's lists filled
# and its count shown), and to the end of its process.
ready_ms() {
  local start ready end line
  start=$(date +%s%N)
  exec 3< <("$@" 2>"$work/stderr")
  IFS= read -r line <&3 || true
  ready=$(date +%s%N)
  cat <&3 >/dev/null
  exec 3<&-
  wait $! || { echo "startup: $* failed:" >&2; cat "$work/stderr" >&2; exit 1; }
  end=$(date +%s%N)
  [ "$line" = ready ] || { echo "startup: $* said no ready line" >&2; cat "$work/stderr" >&2; exit 1; }
  awk -v r=$((ready - start)) -v e=$((end - start)) 'BEGIN { printf "%.1f %.1f\n", r / 1e6, e / 1e6 }'
}

declare -A ready load
for q in 0 100000 1000000; do
  for t in 20 200; do
    name=q$q-t$t
    dir=$work/$name
    "$bin/startup_store" "$here/../../schema/quizloom.sql" "$dir" "$q" "$t"
    r=() p=() l=()
    for ((i = 0; i < runs; i++)); do
      read -r to_ready to_end < <(ready_ms env QUIZLOOM_HOME="$dir" QUIZLOOM_EXIT_WHEN_READY=1 "$program")
      r+=("$to_ready") p+=("$to_end")
      l+=("$(run_ms "$bin/startup_load" "$dir/Quizloom.mdb")")
    done
    ready[$name]=$(median "${r[@]}")
    load[$name]=$(median "${l[@]}")
    echo "startup.ready.$name ${ready[$name]} ms"
    echo "startup.ready_process.$name $(median "${p[@]}") ms"
    echo "startup.catalogue-load.$name ${load[$name]} ms"
    awk -v a="${ready[$name]}" -v b="${load[$name]}" -v n="$name" 'BEGIN { printf "startup.ready_vs_load.%s %.2f ratio\n", n, a / b }'
    if [ "$q" != 0 ]; then
      # What the questions add to a start-up, against what they add to the load.
      awk -v a="${ready[$name]}" -v a0="${ready[q0-t$t]}" -v b="${load[$name]}" -v b0="${load[q0-t$t]}" -v n="$name" \
        'BEGIN { printf "startup.added_vs_load.%s %.2f ratio\n", n, (a - a0) / (b - b0) }'
    fi
    if [ "$q" = 1000000 ]; then "$bin/startup_clicks" "$dir" "$name" 2>/dev/null; fi
    [ "$q" = 0 ] || rm -rf "$dir"
  done
done
