#!/usr/bin/env bash
# A PostgreSQL server of the tests' own: initdb into a fresh folder under /tmp (a socket path
# must stay short), listening only on a Unix socket there, run as an unprivileged user (the
# postgres system user when started as root).
#   pg_test_server.sh start STATEFILE   writes the connection URL on line 1, the folder on line 2
#   pg_test_server.sh stop STATEFILE
set -euo pipefail
cmd=${1:?start or stop}
state=${2:?state file}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL server programs not found (package postgresql)" >&2; exit 1; }

as_owner=()
[ "$(id -u)" -eq 0 ] && as_owner=(runuser -u postgres --)

stop() {
  local dir=$1
  [ -n "$dir" ] || return 0
  if [ -d "$dir/data" ]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$cmd" in
start)
  # A server left by an earlier run that did not stop goes first.
  [ -f "$state" ] && stop "$(sed -n 2p "$state")"
  rm -f "$state"
  dir=$(mktemp -d /tmp/quizloom-pg.XXXXXX)
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  if ! "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U quizloom_admin --auth=trust -E UTF8 --locale=C.UTF-8 \
      >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1
  fi
  if ! "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c max_connections=100" \
      start >/dev/null; then
    cat "$dir/server.log" >&2; rm -rf "$dir"; exit 1
  fi
  "${as_owner[@]}" "$bin/createdb" -h "$dir" -U quizloom_admin quizloom_test
  printf 'postgresql:///quizloom_test?host=%s&user=quizloom_admin\n%s\n' "$dir" "$dir" >"$state"
  ;;
stop)
  [ -f "$state" ] && stop "$(sed -n 2p "$state")"
  rm -f "$state"
  ;;
*) echo "usage: $0 start|stop STATEFILE" >&2; exit 2 ;;
esac
