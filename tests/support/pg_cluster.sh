#!/usr/bin/env bash
# PostgreSQL servers of one test's own, for the tests that restart, stop, promote or replicate a
# server (the shared test server stays up for everyone else). Each lives in a folder the test made
# under /tmp, listens only on a Unix socket in that folder, and runs as an unprivileged user (the
# postgres system user when started as root).
#   pg_cluster.sh primary DIR [HBA_LINE]    initdb, start, createdb quizloom_test; HBA_LINE goes
#                                           first in pg_hba.conf (everything else: trust)
#   pg_cluster.sh standby PRIMARY_DIR DIR   a streaming standby of the primary (pg_basebackup -R)
#   pg_cluster.sh start|restart|promote DIR
#   pg_cluster.sh stop DIR [fast|immediate]
#   pg_cluster.sh remove DIR                stop at once, remove the folder
set -euo pipefail
cmd=${1:?command}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL server programs not found (package postgresql)" >&2; exit 1; }

as_owner=()
[ "$(id -u)" -eq 0 ] && as_owner=(runuser -u postgres --)

own() {
  chmod 755 "$1"
  [ "$(id -u)" -eq 0 ] && chown postgres "$1"
  return 0
}

# The settings every server of a test gets; later lines of postgresql.conf win over earlier ones.
configure() {
  local dir=$1
  cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir'
max_connections = 30
wal_level = replica
max_wal_senders = 5
hot_standby = on
EOF
}

start() {
  local dir=$1
  if ! "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
    cat "$dir/server.log" >&2
    exit 1
  fi
}

case "$cmd" in
primary)
  dir=${2:?folder}
  own "$dir"
  if ! "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U quizloom_admin --auth=trust -E UTF8 --locale=C.UTF-8 \
      --no-sync >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2; exit 1
  fi
  if [ -n "${3:-}" ]; then
    { printf '%s\n' "$3"; cat "$dir/data/pg_hba.conf"; } >"$dir/hba.new"
    "${as_owner[@]}" cp "$dir/hba.new" "$dir/data/pg_hba.conf"
    rm -f "$dir/hba.new"
  fi
  configure "$dir"
  start "$dir"
  "${as_owner[@]}" "$bin/createdb" -h "$dir" -U quizloom_admin quizloom_test
  ;;
standby)
  primary=${2:?primary folder}
  dir=${3:?folder}
  own "$dir"
  if ! "${as_owner[@]}" "$bin/pg_basebackup" -h "$primary" -U quizloom_admin -D "$dir/data" -R -X stream -c fast \
      >"$dir/basebackup.log" 2>&1; then
    cat "$dir/basebackup.log" >&2; exit 1
  fi
  configure "$dir"
  start "$dir"
  ;;
start) start "${2:?folder}" ;;
restart)
  dir=${2:?folder}
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null
  ;;
promote) "${as_owner[@]}" "$bin/pg_ctl" -D "${2:?folder}/data" -w -t 60 promote >/dev/null ;;
stop) "${as_owner[@]}" "$bin/pg_ctl" -D "${2:?folder}/data" -m "${3:-fast}" -w -t 60 stop >/dev/null ;;
remove)
  dir=${2:?folder}
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*) echo "usage: $0 primary|standby|start|stop|restart|promote|remove ..." >&2; exit 2 ;;
esac
