#!/usr/bin/env bash
# Start-up to a ready create window (lists filled, count shown: the program's "ready" line) and to
# the end of its process, next to its peer: one catalogue load (the same three listings through
# SQLite's C API, as a whole process).
# One assessment with 0, 100,000 and 1,000,000 questions in 20 and 200 topics of 10 subtopics.
# Medians of runs alternating the two programs.
# Then single clicks in the create window at 1,000,000 questions: "Select All" and "Clear All" over
# the topics, a click on a topic entry and on a subtopic entry, each as what it adds to a whole
# process of the window (startup_clicks, the window in a process of its own) beside the same counts
# by the sqlite3 tool (clicks.sh says how).
# Then the same start-up and a 50-question deck from a shared bank on a PostgreSQL server of the
# bench's own, next to the program folder's store, at 100,000 and 1,000,000 questions.
#   QUIZLOOM_STARTUP_RUNS     runs per figure (default 5)
#   QUIZLOOM_STARTUP_CLICKS   clicks of each kind per timed process (default 20)
#   QUIZLOOM_STARTUP_PROGRAM  the quizloom executable to time (default: the build's own)
#   QUIZLOOM_STARTUP_DECK     the quizloom-deck executable to time (default: the build's own)
#   QUIZLOOM_STARTUP_SCHEMA   the server schema the shared bank is made from (default: the
#                             repository's, with its record of changes)
#   QUIZLOOM_STARTUP_PARTS    "folder", "shared" or both (default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}" && pwd)
bin=$build/bench/startup
for t in startup_store startup_load startup_clicks quizloom quizloom-deck; do
  [ -x "$bin/$t" ] || [ -x "$build/bin/$t" ] || cmake --build "$build" --target "$t" >/dev/null
done
program=${QUIZLOOM_STARTUP_PROGRAM:-$build/bin/quizloom}
deck=${QUIZLOOM_STARTUP_DECK:-$build/bin/quizloom-deck}
server_schema=${QUIZLOOM_STARTUP_SCHEMA:-$here/../../schema/quizloom-postgresql.sql}
parts=${QUIZLOOM_STARTUP_PARTS:-folder shared}
runs=${QUIZLOOM_STARTUP_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program's settings file in the bench's own folder, neither read from the user's nor written there.
export QT_QPA_PLATFORM=offscreen QUIZLOOM_VIEWER=none XDG_CONFIG_HOME=$work/config
clicks=$bin/startup_clicks
# shellcheck source=bench/startup/clicks.sh
. "$here/clicks.sh"
command -v sqlite3 >/dev/null || echo "# no sqlite3 tool (package sqlite3): click figures skipped" >&2

# The clicks on the window at the folder's q and t; what each adds to a whole process, ours and the peer's.
click_figures() {
  local dir=$1 name=$2 rounds=${QUIZLOOM_STARTUP_CLICKS:-20} what figure actions base ours peer
  command -v sqlite3 >/dev/null || return 0
  clicks_run "$dir" "$rounds" "$runs" clear-all clear-all,select-all topic subtopic
  for what in "clear-all-topics clear-all open" "select-all-topics clear-all,select-all clear-all" \
              "topic topic open" "subtopic subtopic open"; do
    read -r figure actions base <<<"$what"
    ours=$(clicks_added ours "$actions" "$base" "$rounds") peer=$(clicks_added peer "$actions" "$base" "$rounds")
    echo "startup.click.$figure.$name $ours ms"
    echo "startup.click.${figure}_sqlite3.$name $peer ms"
    awk -v a="$ours" -v b="$peer" -v n="startup.click.${figure}_vs_sqlite3.$name" 'BEGIN { printf "%s %.3f ratio\n", n, a / b }'
  done
  echo "startup.click.open_process.$name $(clicks_median ours open) ms"
  echo "startup.click.sqlite3_open_process.$name $(clicks_median peer open) ms"
}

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
  case " $parts " in *" folder "*) ;; *) break ;; esac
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
    if [ "$q" = 1000000 ]; then click_figures "$dir" "$name"; fi
    [ "$q" = 0 ] || rm -rf "$dir"
  done
done

# A shared bank on a PostgreSQL server of the bench's own (Unix socket), made from the schema file
# and filled through its triggers (the record of changes keeps an entry per row), beside the same
# bank in a program folder: start-up to the ready create window, and a 50-question deck of one
# topic by the deck tool (the whole assessment's catalogue is read; its 500 or 5,000 questions
# have pictures). Medians of interleaved runs.
case " $parts " in *" shared "*) ;; *) exit 0 ;; esac
server=$here/../../tests/support/pg_test_server.sh
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 || ! command -v psql >/dev/null; then
  echo "# no PostgreSQL server programs or psql: shared-bank figures skipped" >&2
  exit 0
fi
state="$work/pg.state"
"$server" start "$state"
trap '"$server" stop "$state"; rm -rf "$work"' EXIT
url=$(sed -n 1p "$state")
picture="$work/picture.jpg"
unzip -p "$here/../../samples/SampleBank.zip" "$(unzip -Z1 "$here/../../samples/SampleBank.zip" | grep -i '\.jpg$' | head -n1)" >"$picture"
chmod 644 "$picture"
chmod 755 "$work"
t=200
for q in 100000 1000000; do
  name=q$q-t$t
  dir=$work/shared-$name
  "$bin/startup_store" "$here/../../schema/quizloom.sql" "$dir" "$q" "$t"
  # Topic 1's questions: the subtopics 1..10 of the first topic.
  for ((k = 1; k <= q; k += t * 10)); do
    for ((s = 0; s < 10 && k + s <= q; s++)); do cp "$picture" "$dir/Files/$((k + s)).jpg"; done
  done
  schema="shared_$q"
  bank="$url&options=-csearch_path%3D$schema"
  fill_start=$EPOCHREALTIME
  psql -q -v ON_ERROR_STOP=1 "$url" -c "create schema $schema" -c "set search_path = $schema" -f "$server_schema" \
    -c "grant usage on schema $schema to quizloom_reader" >/dev/null
  psql -q -v ON_ERROR_STOP=1 "$bank" >/dev/null <<SQL
insert into Assessments (AssessmentName) values ('Bench');
insert into Topics (Topic, AssessmentNum) select 'Topic ' || g, 1 from generate_series(1, $t) g;
insert into Subtopics (TopicID, Subtopic, AssessmentNum)
  select g, 'Subtopic ' || s, 1 from generate_series(1, $t) g, generate_series(1, 10) s order by g, s;
insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum)
  select 1 + (n % ($t * 10)) / 10, 1 + n % ($t * 10), 'Answer ' || (n + 1), 1 from generate_series(0, $q - 1) n;
insert into Pictures (PictureNum, Picture)
  select SOLIndex, pg_read_binary_file('$picture') from Questions where TopicID = 1;
vacuum analyze;
SQL
  fill_end=$EPOCHREALTIME
  echo "startup.shared.fill.$name $(awk -v a="$fill_start" -v b="$fill_end" 'BEGIN {printf "%.1f", b - a}') s"
  entries=0
  [ "$(psql -At "$bank" -c "select to_regclass('changehistory') is not null")" = t ] &&
    entries=$(psql -At "$bank" -c "select count(*) from ChangeHistory")
  echo "startup.shared.record_entries.$name $entries entries"
  rf=() rs=() df=() ds=()
  deck_args=(--home "$dir" --assessment Bench --topic "Topic 1" --count 50 --seed 1 --force)
  # One untimed round first: the bank just written is still settling on the server (and the
  # programs' files in the page cache), which the first timed round would carry alone.
  ready_ms env QUIZLOOM_STORE= QUIZLOOM_HOME="$dir" QUIZLOOM_EXIT_WHEN_READY=1 "$program" >/dev/null
  ready_ms env QUIZLOOM_STORE="$bank" QUIZLOOM_HOME="$dir" QUIZLOOM_EXIT_WHEN_READY=1 "$program" >/dev/null
  run_ms env QUIZLOOM_STORE= "$deck" "${deck_args[@]}" --output "$work/f.pptx" >/dev/null
  run_ms env QUIZLOOM_STORE="$bank" "$deck" "${deck_args[@]}" --output "$work/s.pptx" >/dev/null
  for ((i = 0; i < runs; i++)); do
    read -r to_ready _ < <(ready_ms env QUIZLOOM_STORE= QUIZLOOM_HOME="$dir" QUIZLOOM_EXIT_WHEN_READY=1 "$program")
    rf+=("$to_ready")
    read -r to_ready _ < <(ready_ms env QUIZLOOM_STORE="$bank" QUIZLOOM_HOME="$dir" QUIZLOOM_EXIT_WHEN_READY=1 "$program")
    rs+=("$to_ready")
    df+=("$(run_ms env QUIZLOOM_STORE= "$deck" "${deck_args[@]}" --output "$work/f.pptx")")
    ds+=("$(run_ms env QUIZLOOM_STORE="$bank" "$deck" "${deck_args[@]}" --output "$work/s.pptx")")
  done
  for pair in "ready ${rf[*]} / ${rs[*]}" "deck50 ${df[*]} / ${ds[*]}"; do
    what=${pair%% *}
    rest=${pair#* }
    folder_runs=${rest% / *}
    server_runs=${rest#* / }
    # shellcheck disable=SC2086
    mf=$(median $folder_runs)
    # shellcheck disable=SC2086
    ms=$(median $server_runs)
    echo "startup.shared.$what.folder.$name $mf ms"
    echo "startup.shared.$what.server.$name $ms ms"
    awk -v a="$ms" -v b="$mf" -v n="$name" -v w="$what" 'BEGIN { printf "startup.shared.%s.server_vs_folder.%s %.2f ratio\n", w, n, a / b }'
  done
  psql -q "$url" -c "drop schema $schema cascade" >/dev/null
  rm -rf "$dir"
done
