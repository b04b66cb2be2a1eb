#!/usr/bin/env bash
# Runs one driver script through the headless app, with a fresh documents
# folder and a fixed start time, and returns the app's exit status.
#   run.sh PELUN SCRIPT [MORE OPTIONS...]
#
# A script may have a companion shell file beside it, NAME.sh for NAME.pls,
# for what a script alone cannot do: prepare the documents folder, start the
# app again on the same folder (a second start, a new server record) and
# look into the database after each run. The companion is read before the
# run and may define two functions:
#   prepare   runs before the app starts; a failure stops the scenario
#   check     runs after the script passed; its status is the scenario's
# They can use "$docs" (the documents folder, made before prepare runs) and
# the helpers below: run_app, pref, set_pref and expect_pref.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 PELUN SCRIPT [OPTIONS...]" >&2
  exit 2
fi
pelun="$1"
script="$2"
shift 2
options=("$@")
dir="$(mktemp -d "${TMPDIR:-/tmp}/pelun-scenario.XXXXXX")" || exit 2
trap 'rm -rf "$dir"' EXIT
docs="$dir/docs"
mkdir -p "$docs"
# Nothing a scenario does may leave the machine: the app's server and the
# analytics endpoint point at a closed port on the loopback address unless
# the scenario's own options name a server.
export PELUN_ANALYTICS_URL="${PELUN_ANALYTICS_URL:-http://127.0.0.1:9/collect}"

# run_app SCRIPT [OPTIONS...]: one run of the app on the scenario's documents
# folder with the runner's start time and server; later options win. A
# SCRIPT of "-" reads the script from standard input (a here-document).
run_app() {
  local what="$1"
  shift
  "$pelun" --headless --script "$what" --docs "$docs" --now "2026-01-15 10:00" --server http://127.0.0.1:9 \
    "${options[@]}" "$@"
}

# The device-wide preferences (user id 0) unless a user id is given.
# pref KEY [USERID]: prints the stored value, nothing when there is none.
pref() {
  sqlite3 "$docs/pelun.db" "SELECT value FROM prefs WHERE userid = '${2:-0}' AND pref = '$1' LIMIT 1;"
}

# set_pref KEY VALUE [USERID]: stores a value as the app does (text), also
# before the first run, when the database does not exist yet.
set_pref() {
  sqlite3 "$docs/pelun.db" \
    "CREATE TABLE IF NOT EXISTS prefs (id INTEGER PRIMARY KEY, userid, pref, value);
     DELETE FROM prefs WHERE userid = '${3:-0}' AND pref = '$1';
     INSERT INTO prefs (userid, pref, value) VALUES ('${3:-0}', '$1', '$2');"
}

# expect_pref KEY VALUE [USERID]: fails with a message when the stored value
# differs ("" for none).
expect_pref() {
  local got
  got="$(pref "$1" "${3:-0}")"
  if [ "$got" != "$2" ]; then
    echo "expected preference $1 of user ${3:-0} to be \"$2\", but it is \"$got\"" >&2
    return 1
  fi
}

companion="${script%.pls}.sh"
if [ -f "$companion" ]; then
  # shellcheck source=/dev/null
  . "$companion"
fi
if declare -F prepare >/dev/null; then
  prepare || { echo "$companion: prepare failed" >&2; exit 1; }
fi
run_app "$script"
status=$?
if [ $status -eq 0 ] && declare -F check >/dev/null; then
  check
  status=$?
  [ $status -eq 0 ] || echo "$companion: check failed" >&2
fi
exit $status
