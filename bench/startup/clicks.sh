# Clicks in the create window as whole processes beside their peer; sourced by bench/startup/run.sh
# and bench/deck/run.sh (which set $work and the path of startup_clicks in $clicks).
#
# Ours: startup_clicks, the create window in a process of its own, opening on a program folder and
# clicking ROUNDS times. The peer: the sqlite3 tool on the same store, holding the entries switched
# off in tables of its own and counting the eligible questions with one query after every change, as
# the window recounts after every click. Each is timed as a whole process with the clicks and with
# none (open only), in turns; what a click takes is the median, over the turns, of the difference
# divided by the clicks. Both print the count after every click, and the counts must agree.

# The query the peer runs after every change: the questions of the assessment whose topic is on and
# whose (topic, subtopic) is not switched off.
clicks_count_sql="select count(*) from Questions q where q.AssessmentNum = 1 and q.Available = 1
  and q.TopicID in (select TopicID from Topics where AssessmentNum = 1 and Available = 1
                    except select TopicID from temp.OffTopics)
  and not exists (select 1 from temp.OffPairs p where p.TopicID = q.TopicID and p.SubtopicNum = q.SubtopicNum);"

# The peer's script: "keys" line of startup_clicks, actions, rounds. A click on an entry switches it
# the other way: deleted from the switched-off table, or else put in.
clicks_peer_sql() {
  local topic focused sub r a
  read -r _ topic focused sub <<<"$1"
  IFS=, read -ra list <<<"$2"
  echo "create temp table OffTopics (TopicID integer primary key);"
  echo "create temp table OffPairs (TopicID integer, SubtopicNum integer, primary key (TopicID, SubtopicNum));"
  echo "$clicks_count_sql"
  for ((r = 0; r < $3; r++)); do
    for a in "${list[@]}"; do
      case $a in
        clear-all) echo "insert or ignore into OffTopics select TopicID from Topics where AssessmentNum = 1;" ;;
        select-all) echo "delete from OffTopics;" ;;
        topic) echo "delete from OffTopics where TopicID = $topic;"
               echo "insert into OffTopics select $topic where changes() = 0;" ;;
        subtopic) echo "delete from OffPairs where TopicID = $focused and SubtopicNum = $sub;"
                  echo "insert into OffPairs select $focused, $sub where changes() = 0;" ;;
      esac
      echo "$clicks_count_sql"
    done
  done
}

# Milliseconds of one whole process (bash's clock), its output into the file given first; a failed
# run fails the benchmark.
clicks_ms() {
  local out=$1 start end
  shift
  start=$EPOCHREALTIME
  "$@" >"$out" 2>"$work/clicks.err" || { echo "clicks: $* failed:" >&2; cat "$work/clicks.err" >&2; exit 1; }
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
}

# clicks_run DIR ROUNDS RUNS ACTIONS...: RUNS turns of the window and the peer opening on DIR's
# store, once without clicks and once with ROUNDS rounds of each ACTIONS (a comma-separated list);
# the times go to $work/clicks.ours.ACTIONS and $work/clicks.peer.ACTIONS (the open-only ones under
# "open"), one line a turn.
clicks_run() {
  local dir=$1 rounds=$2 runs=$3 keys v n i
  shift 3
  keys=$("$clicks" "$dir" subtopic 0 2>/dev/null | head -n1)
  for v in open "$@"; do
    n=$rounds
    [ "$v" = open ] && n=0
    clicks_peer_sql "$keys" "${v/open/subtopic}" "$n" >"$work/clicks.sql.$v"
    : >"$work/clicks.ours.$v"
    : >"$work/clicks.peer.$v"
  done
  for ((i = 0; i < runs; i++)); do
    for v in open "$@"; do
      n=$rounds
      [ "$v" = open ] && n=0
      clicks_ms "$work/clicks.out" "$clicks" "$dir" "${v/open/subtopic}" "$n" >>"$work/clicks.ours.$v"
      clicks_ms "$work/clicks.peer.out" sqlite3 -readonly -batch "$dir/Quizloom.mdb" <"$work/clicks.sql.$v" \
        >>"$work/clicks.peer.$v"
      cmp -s <(tail -n +2 "$work/clicks.out") "$work/clicks.peer.out" ||
        { echo "clicks: the window's and sqlite3's counts differ for $v" >&2; exit 1; }
    done
  done
}

# clicks_added WHO ACTIONS BASE CLICKS: the median over the turns of what ACTIONS's process took
# beyond BASE's, per click, in milliseconds (WHO: ours or peer).
clicks_added() {
  paste -d' ' "$work/clicks.$1.$2" "$work/clicks.$1.$3" |
    awk -v n="$4" '{ print ($1 - $2) / n }' | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f\n", v[int((NR + 1) / 2)] }'
}
clicks_median() { sort -g "$work/clicks.$1.$2" | awk '{ v[NR] = $1 } END { printf "%.1f\n", v[int((NR + 1) / 2)] }'; }
