#!/usr/bin/env bash
# check_versions.sh VERSION PROGRAM...
# Each program prints "NAME VERSION" for --version and exits 0; the window program answers --help
# and --version on the terminal without starting its window (no display is offered: a program
# that tried to open one would fail here instead of printing).
set -uo pipefail
version=$1
shift
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for program in "$@"; do
  name=$(basename "$program")
  for option in --version --help; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$program" "$option" 2>"$errors")
    rc=$?
    err=$(cat "$errors")
    if [ $rc -ne 0 ]; then fail "$name $option exited with $rc: $err"; continue; fi
    [ -z "$err" ] || fail "$name $option wrote to the error stream: $err"
    if [ "$option" = --version ]; then
      [ "$out" = "$name $version" ] || fail "$name --version printed \"$out\", not \"$name $version\""
    else
      grep -q "^Usage: $name" <<<"$out" || fail "$name --help printed no usage line: $out"
      grep -q -- "--version" <<<"$out" || fail "$name --help does not name --version"
    fi
  done
done
[ $failures -eq 0 ] && echo "every program answers --version with $version and --help with its usage"
exit $((failures > 0))
