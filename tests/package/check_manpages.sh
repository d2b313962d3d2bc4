#!/usr/bin/env bash
# check_manpages.sh MANDIR PROGRAM...
# The manual page of each program (MANDIR/NAME.1) names exactly the options (and, for a program with
# commands, the commands) its --help names, and man reads it without a warning.
set -uo pipefail
mandir=$1
shift
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
options() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

for program in "$@"; do
  name=$(basename "$program")
  page=$mandir/$name.1
  if [ ! -f "$page" ]; then fail "no manual page $page"; continue; fi
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$program" --help 2>&1) || {
    fail "$name --help failed: $help"; continue; }
  in_help=$(options <<<"$help")
  # In the page's source a dash of an option is written \- ; read them as plain dashes.
  in_page=$(sed 's/\\-/-/g' "$page" | options)
  only_help=$(comm -23 <(echo "$in_help") <(echo "$in_page"))
  only_page=$(comm -13 <(echo "$in_help") <(echo "$in_page"))
  [ -z "$only_help" ] || fail "$name --help names options its manual page lacks: $(echo $only_help)"
  [ -z "$only_page" ] || fail "the manual page of $name names options its --help lacks: $(echo $only_page)"
  # Commands: the lines of --help's "Commands:" block that start with a word, and the first word of
  # each .TP item of the page's COMMANDS section.
  help_commands=$(awk '/^Commands:/{f=1;next} f&&/^[^ ]/{f=0} f&&/^  [a-z]/{print $1}' <<<"$help" | sort -u)
  page_commands=$(awk '/^\.SH COMMANDS/{f=1;next} /^\.SH/{f=0} f&&prev==".TP"{print} {prev=$0}' "$page" |
    sed -E 's/^\.B[IR]? +"?//; s/\\f[BIR]//g' | awk '{print $1}' | sort -u)
  [ "$help_commands" = "$page_commands" ] ||
    fail "$name: --help names the commands $(echo $help_commands), its manual page $(echo $page_commands)"
  th=$(head -1 "$page" | sed 's/\\-/-/g')
  grep -q "^\.TH \"\?$(tr a-z A-Z <<<"$name")\"\? \"\?1\"\? " <<<"$th" || fail "$page is not a section 1 page of $name"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done
[ $failures -eq 0 ] && echo "every manual page names the options of its program's --help"
exit $((failures > 0))
