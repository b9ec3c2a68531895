# shellcheck shell=bash
# Sourced by the benchmark scripts: a private PostgreSQL server for one run,
# a new cluster in a temporary folder owned by the server's system user,
# password (SCRAM) logins on 127.0.0.1 and a free port. Needs root (the
# server refuses to run as root, so it runs through runuser).
#
#   start_pg_server   sets VELORIN_BENCH_SERVER (the URL) and PGPASSWORD
#   stop_pg_server    stops it and removes its folder

start_pg_server() {
    pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$pg_bin" ] || [ "$(id -u)" -ne 0 ] || ! id postgres >/dev/null 2>&1; then
        echo "$(basename "$0"): no PostgreSQL server or not root: PostgreSQL figures left out" >&2
        return 1
    fi
    pg_dir=$(mktemp -d)
    chown postgres: "$pg_dir"
    local password
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    printf '%s' "$password" >"$pg_dir/password"
    chown postgres: "$pg_dir/password"
    pg_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    runuser -u postgres -- "$pg_bin/initdb" -D "$pg_dir/data" -U velorin --pwfile="$pg_dir/password" \
        --auth-host=scram-sha-256 --auth-local=scram-sha-256 -E UTF8 --locale=C >/dev/null
    runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
        -o "-p $pg_port -k $pg_dir -c listen_addresses=127.0.0.1" start >/dev/null
    export PGPASSWORD=$password
    "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U velorin velorin
    export VELORIN_BENCH_SERVER="postgresql://velorin@127.0.0.1:$pg_port/velorin"
}

stop_pg_server() {
    if [ -n "${pg_dir:-}" ] && [ -d "$pg_dir/data" ]; then
        runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w stop >/dev/null || true
        rm -rf "$pg_dir"
    fi
}
