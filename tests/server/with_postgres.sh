#!/usr/bin/env bash
# Starts a throwaway PostgreSQL cluster in a temporary folder (a Unix socket there, no TCP),
# runs the server tests that need it, and removes the cluster. PostgreSQL refuses to run as
# root, so under root the cluster belongs to "nobody".
set -euo pipefail
# The command to run comes after the script name. INKVALE_PG_MAX_CONNECTIONS raises the
# connection limit (the benchmark opens 500 at once).
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "with_postgres: initdb not found (Debian package postgresql); skipping" >&2
  exit 77
fi
dir=$(mktemp -d /tmp/inkvale-pg.XXXXXX)
as=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  as=(runuser -u nobody --)
  user=nobody
  chown nobody "$dir"
fi
stop() {
  "${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
"${as[@]}" "$bindir/initdb" -D "$dir/data" -U "$user" --auth=trust -E UTF8 >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log"; exit 1; }
"${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/pg.log" -w \
  -o "-c listen_addresses='' -k $dir -c max_connections=${INKVALE_PG_MAX_CONNECTIONS:-200} -c fsync=on" start >/dev/null ||
  { cat "$dir/pg.log"; exit 1; }
export INKVALE_TEST_POSTGRES="host=$dir dbname=postgres user=$user"
export INKVALE_TEST_PG_CTL="${as[*]:+${as[*]} }$bindir/pg_ctl -D $dir/data"
"$@"
