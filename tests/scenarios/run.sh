#!/usr/bin/env bash
# Runs one driver script through the headless app, with a fresh documents
# folder and a fixed start time, and returns the app's exit status.
#   run.sh PELUN SCRIPT [MORE OPTIONS...]
# A script may name options of its own on a line "# options: ..." (such as
# "--device ipad"); they come before those of the command line. Screenshots
# of a script ("shot scenario-screens/NAME.png") go to the folder
# scenario-screens below the current one.
# When the script has a companion NAME.check.sql beside NAME.pls, that SQL runs
# with sqlite3 on the documents folder's pelun.db after a successful run, and
# its output must equal NAME.expected line for line; otherwise the run fails
# and the difference is shown.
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
mkdir -p scenario-screens
# Split into words on purpose: the options are plain words without quotes.
set -f
# shellcheck disable=SC2046
set -- $(sed -n 's/^# options: *//p' "$script" | head -n 1) "$@"
set +f
# A scenario may bring a prepared diary: SCRIPT with ".prepare.sql" in
# place of ".pls". The app then starts once on its own, so that the first start
# writes the database and its defaults, the statements run on "pelun.db",
# and the scenario starts on that database.
prep="${script%.pls}.prepare.sql"
if [ -f "$prep" ]; then
  echo "wait 3100" | "$pelun" --headless --script - --docs "$dir/docs" --now "2026-01-15 10:00" \
    --server http://127.0.0.1:9 "$@" >"$dir/prepare.log" 2>&1 || { cat "$dir/prepare.log" >&2; exit 2; }
  sqlite3 -bail "$dir/docs/pelun.db" <"$prep" || exit 2
fi
"$pelun" --headless --script "$script" --docs "$dir/docs" --now "2026-01-15 10:00" --server http://127.0.0.1:9 "$@"
status=$?
[ $status -eq 0 ] || exit $status

sql="${script%.pls}.check.sql"
[ -f "$sql" ] || exit 0
expected="${script%.pls}.expected"
if [ ! -f "$expected" ]; then
  echo "$sql: no $expected beside it" >&2
  exit 1
fi
if ! command -v sqlite3 >/dev/null; then
  echo "$sql: the sqlite3 program is needed for the database check" >&2
  exit 1
fi
if [ ! -f "$dir/docs/pelun.db" ]; then
  echo "$sql: the run left no pelun.db in the documents folder" >&2
  exit 1
fi
sqlite3 -batch -bail "$dir/docs/pelun.db" <"$sql" >"$dir/got" 2>&1 || {
  echo "$sql: sqlite3 failed:" >&2
  cat "$dir/got" >&2
  exit 1
}
if ! diff -u --label "expected ($expected)" --label "pelun.db after the run" "$expected" "$dir/got" >&2; then
  echo "$sql: the database differs from $expected" >&2
  exit 1
fi
exit 0
