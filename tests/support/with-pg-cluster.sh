#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster of its own for the server-mode tests:
#   tests/support/with-pg-cluster.sh COMMAND [ARGS...]
# The cluster lives in a new temporary folder, listens only on a Unix socket in that folder
# (no TCP at all), and is stopped and removed when the command ends, however it ends. The tests
# find it through KVINDAL_TEST_PG_HOST (the socket folder), KVINDAL_TEST_PG_PORT and
# KVINDAL_TEST_PG_USER (a superuser that may create databases). The exit status is the command's.
set -euo pipefail

bin=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then bin="$d"; break; fi
done
if [ -z "$bin" ]; then
  echo "with-pg-cluster: PostgreSQL is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi

root="$(mktemp -d "${TMPDIR:-/tmp}/kvpg.XXXXXX")"
chmod 700 "$root"
# The server refuses to run as root; a root run starts it as the packaged postgres account.
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$root"
  as=(runuser -u postgres --)
fi
port=5432
user=kvindal

stop() {
  local rc=$?
  if [ -f "$root/data/postmaster.pid" ]; then
    (cd / && "${as[@]}" "$bin/pg_ctl" -D "$root/data" -m immediate -w stop >/dev/null 2>&1) || true
  fi
  rm -rf "$root"
  exit $rc
}
trap stop EXIT
trap 'exit 130' INT TERM

here="$PWD"
cd /
"${as[@]}" "$bin/initdb" -D "$root/data" -U "$user" -E UTF8 --locale=C --auth=trust -N >"$root/initdb.log" 2>&1 || {
  cat "$root/initdb.log" >&2
  exit 1
}
# Only the socket in the private folder; no durability needed for a cluster thrown away.
"${as[@]}" "$bin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $root -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=100" \
  start >/dev/null || {
  cat "$root/server.log" >&2
  exit 1
}
cd "$here"

export KVINDAL_TEST_PG_HOST="$root" KVINDAL_TEST_PG_PORT="$port" KVINDAL_TEST_PG_USER="$user"
set +e
"$@"
rc=$?
set -e
exit $rc
