#!/usr/bin/env bash
# Catalogue loading as whole processes next to the same queries through SQLite's C API: time and
# peak memory at 100,000 and 1,000,000 questions (200 topics, 2,000 subtopics), medians of
# interleaved runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin="$QUIZLOOM_BENCH_BUILD/bench/bench_catalogue"
runs=${QUIZLOOM_BENCH_RUNS:-11}
# Each timed run on one processor, the last of those this script may run on (bench/run gives it a
# set of its own).
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

for size in 100000 1000000; do
  store="$work/store-$size.mdb"
  "$bin" make "$store" "$size" 200 "$here/../../schema/quizloom.sql"
  label=$([ "$size" = 100000 ] && echo 100k || echo 1m)
  : >"$work/load" ; : >"$work/plain"
  for ((i = 0; i < runs; i++)); do
    for mode in load plain; do
      start=$EPOCHREALTIME
      rows=$(/usr/bin/time -f "%M" -o "$work/t" "${pin[@]}" "$bin" "$mode" "$store")
      end=$EPOCHREALTIME
      [ "$rows" = $((size + 2200)) ] || { echo "bench_catalogue $mode read $rows rows" >&2; exit 1; }
      echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(cat "$work/t")" >>"$work/$mode"
    done
  done
  lt=$(cut -d' ' -f1 "$work/load" | median); pt=$(cut -d' ' -f1 "$work/plain" | median)
  lm=$(cut -d' ' -f2 "$work/load" | median); pm=$(cut -d' ' -f2 "$work/plain" | median)
  echo "store.load_$label.loaders_time $lt s"
  echo "store.load_$label.c_api_time $pt s"
  echo "store.load_$label.time_ratio $(awk -v a="$lt" -v b="$pt" 'BEGIN {printf "%.2f", a / b}') ratio"
  echo "store.load_$label.loaders_peak $((lm / 1024)) MB"
  echo "store.load_$label.c_api_peak $((pm / 1024)) MB"
  echo "store.load_$label.memory_ratio $(awk -v a="$lm" -v b="$pm" 'BEGIN {printf "%.2f", a / b}') ratio"
done

# The same catalogue from a PostgreSQL server of the bench's own (Unix socket), next to psql
# running the same three queries and printing their rows.
server=$here/../../tests/support/pg_test_server.sh
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 || ! command -v psql >/dev/null; then
  echo "# no PostgreSQL server programs or psql: server figures skipped" >&2
  exit 0
fi
state="$work/pg.state"
"$server" start "$state"
trap '"$server" stop "$state"; rm -rf "$work"' EXIT
url=$(sed -n 1p "$state")
for size in 100000 1000000; do
  label=$([ "$size" = 100000 ] && echo 100k || echo 1m)
  schema="bench_$label"
  psql -q "$url" -c "create schema $schema" -c "set search_path = $schema" -f "$here/../../schema/quizloom-postgresql.sql" >/dev/null
  bank="$url&options=-csearch_path%3D$schema"
  "$bin" make-server "$bank" "$size" 200
  : >"$work/pgload"; : >"$work/psql"
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    rows=$(/usr/bin/time -f "%M" -o "$work/t" "${pin[@]}" "$bin" load "$bank")
    end=$EPOCHREALTIME
    [ "$rows" = $((size + 2200)) ] || { echo "bench_catalogue read $rows rows from the server" >&2; exit 1; }
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(cat "$work/t")" >>"$work/pgload"
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/t" "${pin[@]}" psql -At "$bank" \
      -c "Select * from Topics Where Available = true and AssessmentNum = 1" \
      -c "Select * from SubTopics where Available = true and AssessmentNum = 1" \
      -c "Select * from Questions where Available = true and AssessmentNum = 1" >/dev/null
    end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(cat "$work/t")" >>"$work/psql"
  done
  lt=$(cut -d' ' -f1 "$work/pgload" | median); pt=$(cut -d' ' -f1 "$work/psql" | median)
  lm=$(cut -d' ' -f2 "$work/pgload" | median); pm=$(cut -d' ' -f2 "$work/psql" | median)
  echo "store.server_load_$label.loaders_time $lt s"
  echo "store.server_load_$label.psql_time $pt s"
  echo "store.server_load_$label.time_ratio $(awk -v a="$lt" -v b="$pt" 'BEGIN {printf "%.2f", a / b}') ratio"
  echo "store.server_load_$label.loaders_peak $((lm / 1024)) MB"
  echo "store.server_load_$label.psql_peak $((pm / 1024)) MB"
done
