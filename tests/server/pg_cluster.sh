#!/usr/bin/env bash
# A private PostgreSQL cluster for one test run of one build folder.
#   pg_cluster.sh start DIR SOCKET_DIR PORT
#   pg_cluster.sh stop  DIR SOCKET_DIR PORT
# The cluster lives in DIR/data, listens only on a Unix socket in SOCKET_DIR
# (no TCP address at all), and never touches a cluster of the system: it is
# started and stopped with pg_ctl on its own data folder. The server refuses
# to run as root, so a root run hands the cluster folder to an unprivileged
# system user of its own and nothing else.
#
# Roles: "kdd" (superuser, trusted on the socket: the tests connect as it)
# and "kdd_locked", which must give a password (the tests of a refused
# password set one and try a wrong one).
set -euo pipefail

action="${1:-}"
dir="${2:-}"
socket_dir="${3:-}"
port="${4:-}"
if [ -z "$action" ] || [ -z "$dir" ] || [ -z "$socket_dir" ] || [ -z "$port" ]; then
  echo "usage: pg_cluster.sh start|stop DIR SOCKET_DIR PORT" >&2
  exit 2
fi

pg_bin=""
for candidate in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then
    pg_bin="$candidate"
    break
  fi
done
if [ -z "$pg_bin" ]; then
  echo "pg_cluster: PostgreSQL server programs not found (install postgresql-15)" >&2
  exit 1
fi

data="$dir/data"
log="$dir/server.log"
server_user="kddpgtest"
server_socket_dir="$socket_dir"
# When the build folder lies where the server user cannot reach it (a home
# folder closed to others), the cluster lives in a folder of its own under
# /tmp, named after the build folder, and the socket folder the tests were
# given becomes a link to the server's.
relocated="/tmp/kdd-pg-$(printf '%s' "$dir" | cksum | cut -d' ' -f1)"
if [ -d "$relocated/data" ] || [ -L "$socket_dir" ]; then
  data="$relocated/data"
  server_socket_dir="$relocated/socket"
fi

# Runs a command as the cluster's owner: ourselves when unprivileged, the
# dedicated system user when root.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u "$server_user" -- "$@")
  else
    (cd / && "$@")
  fi
}

reachable() {
  runuser -u "$server_user" -- test -x "$1" -a -w "$1"
}

ensure_server_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  if ! id "$server_user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin --comment "kddprint test database server" "$server_user"
  fi
}

stop_cluster() {
  [ -f "$data/postmaster.pid" ] || return 0
  as_owner "$pg_bin/pg_ctl" stop -D "$data" -m fast -w -t 20 >/dev/null 2>&1 \
    || as_owner "$pg_bin/pg_ctl" stop -D "$data" -m immediate -w -t 20 >/dev/null 2>&1 \
    || true
}

case "$action" in
  start)
    mkdir -p "$dir"
    ensure_server_user
    # A run that was killed may have left its server behind.
    stop_cluster
    rm -rf "$data" "$relocated"
    [ -L "$socket_dir" ] && rm -f "$socket_dir"
    data="$dir/data"
    server_socket_dir="$socket_dir"
    mkdir -p "$data" "$socket_dir"
    if [ "$(id -u)" -eq 0 ]; then
      chown "$server_user:$server_user" "$dir" "$data" "$socket_dir"
      if ! reachable "$data" || ! reachable "$socket_dir"; then
        rm -rf "$data" "$socket_dir"
        mkdir -p "$relocated/data" "$relocated/socket"
        chmod 755 "$relocated"
        chown -R "$server_user:$server_user" "$relocated"
        ln -s "$relocated/socket" "$socket_dir"
        data="$relocated/data"
        server_socket_dir="$relocated/socket"
        if ! reachable "$data"; then
          echo "pg_cluster: $server_user cannot reach $data" >&2
          exit 1
        fi
      fi
    fi
    chmod 700 "$data" "$server_socket_dir"
    log="$(dirname "$data")/server.log"
    : >"$log"
    [ "$(id -u)" -ne 0 ] || chown "$server_user:$server_user" "$log"
    as_owner "$pg_bin/initdb" -D "$data" -U kdd --auth=trust -E UTF8 --no-locale \
      --no-sync --no-instructions >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2
      exit 1
    }
    cat >>"$data/postgresql.conf" <<EOF

# private test cluster
listen_addresses = ''
port = $port
unix_socket_directories = '$server_socket_dir'
unix_socket_permissions = 0700
max_connections = 60
shared_buffers = 64MB
fsync = off
full_page_writes = off
logging_collector = off
EOF
    cat >"$data/pg_hba.conf" <<EOF
local all kdd_locked scram-sha-256
local all all trust
EOF
    if ! as_owner "$pg_bin/pg_ctl" start -D "$data" -l "$log" -w -t 30 >/dev/null; then
      cat "$log" >&2
      exit 1
    fi
    echo "pg_cluster: started in $data, socket $socket_dir port $port"
    ;;
  stop)
    stop_cluster
    if [ -f "$data/postmaster.pid" ]; then
      echo "pg_cluster: the server in $data did not stop" >&2
      exit 1
    fi
    rm -rf "$data"
    [ ! -L "$socket_dir" ] || rm -rf "$socket_dir" "$relocated"
    echo "pg_cluster: stopped"
    ;;
  *)
    echo "usage: pg_cluster.sh start|stop DIR SOCKET_DIR PORT" >&2
    exit 2
    ;;
esac
