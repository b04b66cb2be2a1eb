#!/usr/bin/env bash
# Runs one driver script through the headless app, with a fresh documents
# folder and a fixed start time, and returns the app's exit status.
#   run.sh PELUN SCRIPT [MORE OPTIONS...]
#
# A script may name options of its own on a line "# options: ..." (such as
# "--device ipad"); they come before those of the command line. Screenshots
# of a script ("shot scenario-screens/NAME.png") go to the folder
# scenario-screens below the current one.
#
# Companion files beside NAME.pls, each optional:
#   NAME.prepare.sql  a prepared diary: the app starts once on its own (the
#                     first start writes the database and its defaults), the
#                     statements run on pelun.db, then the script runs on it.
#                     Scripts that share a diary name its files instead, in
#                     the order they run, on a line "# diary: FILE..." (file
#                     names relative to the script's folder).
#   NAME.sh           shell functions: "prepare" runs before the app starts
#                     (a failure stops the scenario), "check" after the
#                     script passed (its status is the scenario's), and
#                     "cleanup" when the runner ends, whatever the outcome
#                     (to stop what "prepare" started). They can use
#                     "$docs" (the documents folder) and the helpers below:
#                     run_app, pref, set_pref and expect_pref.
#   NAME.check.sql    runs with sqlite3 on pelun.db after a successful run;
#                     its output must equal NAME.expected line for line,
#                     otherwise the run fails and the difference is shown.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 PELUN SCRIPT [OPTIONS...]" >&2
  exit 2
fi
pelun="$1"
script="$2"
shift 2
# Split into words on purpose: the options are plain words without quotes.
set -f
# shellcheck disable=SC2207
options=($(sed -n 's/^# options: *//p' "$script" | head -n 1) "$@")
set +f
dir="$(mktemp -d "${TMPDIR:-/tmp}/pelun-scenario.XXXXXX")" || exit 2
finish() {
  if declare -F cleanup >/dev/null; then
    cleanup
  fi
  rm -rf "$dir"
}
trap finish EXIT
docs="$dir/docs"
mkdir -p "$docs" scenario-screens
# Nothing a scenario does may leave the machine: the app's server, the
# analytics endpoint, the community server and the Facebook page point at a
# closed port on the loopback address unless the scenario names its own.
export PELUN_ANALYTICS_URL="${PELUN_ANALYTICS_URL:-http://127.0.0.1:9/collect}"
# The community server and the Facebook page, likewise (a scenario's
# companion points them at its own loopback server).
export PELUN_COMMUNITY_URL="${PELUN_COMMUNITY_URL:-http://127.0.0.1:9}"
export PELUN_FACEBOOK_URL="${PELUN_FACEBOOK_URL:-http://127.0.0.1:9/facebook}"

# run_app SCRIPT [OPTIONS...]: one run of the app on the scenario's documents
# folder with the runner's start time and server; later options win. A
# SCRIPT of "-" reads the script from standard input (a here-document).
run_app() {
  local what="$1"
  shift
  "$pelun" --headless --script "$what" --docs "$docs" --now "2026-01-15 10:00" --server http://127.0.0.1:9 \
    ${options[@]+"${options[@]}"} "$@"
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

need_sqlite3() {
  command -v sqlite3 >/dev/null || { echo "$1: the sqlite3 program is needed" >&2; exit 1; }
}

companion="${script%.pls}.sh"
if [ -f "$companion" ]; then
  # shellcheck source=/dev/null
  . "$companion"
fi

preps=()
diary_line="$(sed -n 's/^# diary: *//p' "$script" | head -n 1)"
if [ -n "$diary_line" ]; then
  for f in $diary_line; do
    preps+=("$(dirname "$script")/$f")
  done
elif [ -f "${script%.pls}.prepare.sql" ]; then
  preps+=("${script%.pls}.prepare.sql")
fi
if [ ${#preps[@]} -gt 0 ]; then
  for prep in "${preps[@]}"; do
    [ -f "$prep" ] || { echo "$script: no diary file $prep" >&2; exit 2; }
    need_sqlite3 "$prep"
  done
  echo "wait 3100" | run_app - >"$dir/prepare.log" 2>&1 || { cat "$dir/prepare.log" >&2; exit 2; }
  for prep in "${preps[@]}"; do
    sqlite3 -bail "$docs/pelun.db" <"$prep" || exit 2
  done
fi
if declare -F prepare >/dev/null; then
  prepare || { echo "$companion: prepare failed" >&2; exit 1; }
fi

run_app "$script"
status=$?
[ $status -eq 0 ] || exit $status

if declare -F check >/dev/null; then
  check || { echo "$companion: check failed" >&2; exit 1; }
fi

sql="${script%.pls}.check.sql"
[ -f "$sql" ] || exit 0
expected="${script%.pls}.expected"
if [ ! -f "$expected" ]; then
  echo "$sql: no $expected beside it" >&2
  exit 1
fi
need_sqlite3 "$sql"
if [ ! -f "$docs/pelun.db" ]; then
  echo "$sql: the run left no pelun.db in the documents folder" >&2
  exit 1
fi
sqlite3 -batch -bail "$docs/pelun.db" <"$sql" >"$dir/got" 2>&1 || {
  echo "$sql: sqlite3 failed:" >&2
  cat "$dir/got" >&2
  exit 1
}
if ! diff -u --label "expected ($expected)" --label "pelun.db after the run" "$expected" "$dir/got" >&2; then
  echo "$sql: the database differs from $expected" >&2
  exit 1
fi
exit 0
