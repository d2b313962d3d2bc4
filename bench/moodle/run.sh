#!/usr/bin/env bash
# Moodle XML next to the zip archive, whole processes of quizloom-bank on a program folder: the
# export of 1,000 and 10,000 questions as an archive and as a Moodle XML file, and the import of
# each file back as a new assessment, each with its time (median of the runs) and its peak
# resident memory; and the import of a Moodle file of as many questions without pictures, whose
# texts are drawn. The bank is made by exchange_bench (assessment "Bench", a small picture of its
# own for every question). Prints "name value unit" lines.
set -euo pipefail
bin="$QUIZLOOM_BENCH_BUILD/bin"
maker="$QUIZLOOM_BENCH_BUILD/bench/exchange/exchange_bench"
[ -x "$maker" ] && [ -x "$bin/quizloom-bank" ] || cmake --build "$QUIZLOOM_BENCH_BUILD" --target exchange_bench quizloom-bank >/dev/null
runs=${MOODLE_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One timed run: "milliseconds kilobytes" of the whole process (the clock read around it, the peak
# as /usr/bin/time reports it).
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/t" "$@" >/dev/null 2>"$work/err" || {
    cat "$work/err" >&2
    exit 1
  }
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(cat "$work/t")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs a command $runs times (prepare, when given, runs before each and is not timed); prints the
# median time and the largest peak memory.
timed() {
  local prepare=$1
  shift
  : >"$work/times"
  : >"$work/peaks"
  for ((r = 0; r < runs; r++)); do
    [ -n "$prepare" ] && eval "$prepare"
    read -r ms kb < <(measure "$@")
    echo "$ms" >>"$work/times"
    echo "$kb" >>"$work/peaks"
  done
  echo "$(median <"$work/times") $(sort -n "$work/peaks" | tail -1)"
}

for n in ${MOODLE_COUNTS:-1000 10000}; do
  w="$work/$n"
  mkdir -p "$w"
  "$maker" bank "$w/bank" "$n" --pictures small >/dev/null 2>&1

  read -r ms kb < <(timed "rm -f '$w/out.zip'" "$bin/quizloom-bank" export Bench "$w/out.zip" --store "$w/bank")
  echo "moodle.export-${n}q.zip_time $ms ms"
  echo "moodle.export-${n}q.zip_peak_memory $kb kB"
  read -r ms kb < <(timed "rm -f '$w/out.xml'" "$bin/quizloom-bank" export Bench "$w/out.xml" --format moodle --store "$w/bank")
  echo "moodle.export-${n}q.time $ms ms"
  echo "moodle.export-${n}q.peak_memory $kb kB"
  echo "moodle.export-${n}q.file_size $(($(stat -c %s "$w/out.xml") / 1024)) kB"
  echo "moodle.export-${n}q.zip_file_size $(($(stat -c %s "$w/out.zip") / 1024)) kB"

  # Each import into a bank of its own, made afresh before each run.
  fresh="rm -rf '$w/into' && '$bin/quizloom-bank' init --store '$w/into' >/dev/null"
  read -r ms kb < <(timed "$fresh" "$bin/quizloom-bank" import "$w/out.zip" --name Again --store "$w/into")
  echo "moodle.import-${n}q.zip_time $ms ms"
  echo "moodle.import-${n}q.zip_peak_memory $kb kB"
  read -r ms kb < <(timed "$fresh" "$bin/quizloom-bank" import "$w/out.xml" --name Again --store "$w/into")
  echo "moodle.import-${n}q.time $ms ms"
  echo "moodle.import-${n}q.peak_memory $kb kB"

  # Questions of text only, as a learning platform writes them.
  awk -v n="$n" 'BEGIN {
    printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
    for (i = 1; i <= n; i++)
      printf "  <question type=\"shortanswer\">\n    <name>\n      <text>Sum %d</text>\n    </name>\n" \
             "    <questiontext format=\"html\">\n      <text><![CDATA[<p>What is %d + %d? Write the <b>sum</b> only.</p>]]></text>\n" \
             "    </questiontext>\n    <answer fraction=\"100\" format=\"moodle_auto_format\">\n      <text>%d</text>\n" \
             "    </answer>\n  </question>\n", i, i, i, 2 * i
    printf "</quiz>"
  }' >"$w/text.xml"
  read -r ms kb < <(timed "$fresh" "$bin/quizloom-bank" import "$w/text.xml" --name Text --store "$w/into")
  echo "moodle.import-${n}q-text.time $ms ms"
  echo "moodle.import-${n}q-text.peak_memory $kb kB"
  rm -rf "$w"
done
