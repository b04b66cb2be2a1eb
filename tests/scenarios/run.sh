#!/usr/bin/env bash
# Runs one driver script through the headless app, with a fresh documents
# folder and a fixed start time, and returns the app's exit status.
#   run.sh PELUN SCRIPT [MORE OPTIONS...]
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 PELUN SCRIPT [OPTIONS...]" >&2
  exit 2
fi
pelun="$1"
script="$2"
shift 2
dir="$(mktemp -d "${TMPDIR:-/tmp}/pelun-scenario.XXXXXX")" || exit 2
trap 'rm -rf "$dir"' EXIT
# Nothing a scenario does may leave the machine: the app's server and the
# analytics endpoint point at a closed port on the loopback address unless
# the scenario's own options name a server.
export PELUN_ANALYTICS_URL="${PELUN_ANALYTICS_URL:-http://127.0.0.1:9/collect}"
# A scenario may bring a prepared diary: SCRIPT with ".sql" in place of
# ".pls". The app then starts once on its own, so that the first start
# writes the database and its defaults, the statements run on "pelun.db",
# and the scenario starts on that database.
prep="${script%.pls}.sql"
if [ -f "$prep" ]; then
  echo "wait 3100" | "$pelun" --headless --script - --docs "$dir/docs" --now "2026-01-15 10:00" \
    --server http://127.0.0.1:9 "$@" >"$dir/prepare.log" 2>&1 || { cat "$dir/prepare.log" >&2; exit 2; }
  sqlite3 -bail "$dir/docs/pelun.db" <"$prep" || exit 2
fi
"$pelun" --headless --script "$script" --docs "$dir/docs" --now "2026-01-15 10:00" --server http://127.0.0.1:9 "$@"
status=$?
exit $status
