#!/usr/bin/env bash
# Runs the scores server's benchmark (tavoni_scores_bench) against SQLite
# and against a PostgreSQL of its own: initdb into a temporary folder owned
# by the postgres user, listening only on a Unix socket there, stopped and
# removed at the end. Build first: cmake --preset bench && cmake --build
# --preset bench. Options go to the benchmark (--seconds N).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build-bench/bench/tavoni_scores_bench
[ -x "$bench" ] || { echo "scores_bench: build it first (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
folder="$(mktemp -d /tmp/tavoni-pg-bench-XXXXXX)"
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$folder"
  as_owner=(runuser -u postgres --)
fi
stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap stop EXIT
"${as_owner[@]}" "$bin/initdb" -D "$folder/data" -A trust -U postgres >/dev/null
"${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/log" -w \
  -o "-k $folder -c listen_addresses= -c max_connections=300" start >/dev/null
"$bench" --postgres "host=$folder user=postgres" "$@"
