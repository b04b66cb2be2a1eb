#!/usr/bin/env bash
# Runs one driver script through the headless app, with a fresh documents
# folder and a fixed start time, and returns the app's exit status.
#   run.sh PELUN SCRIPT [MORE OPTIONS...]
# A script whose first line is a comment of the form "# args: OPTIONS" gets
# those options too (split at spaces), before the ones on the command line.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 PELUN SCRIPT [OPTIONS...]" >&2
  exit 2
fi
pelun="$1"
script="$2"
shift 2
script_args=()
first_line=""
IFS= read -r first_line <"$script" || true
case "$first_line" in
  "# args:"*) read -r -a script_args <<<"${first_line#"# args:"}" ;;
esac
dir="$(mktemp -d "${TMPDIR:-/tmp}/pelun-scenario.XXXXXX")" || exit 2
trap 'rm -rf "$dir"' EXIT
# Nothing a scenario does may leave the machine: the app's server and the
# analytics endpoint point at a closed port on the loopback address unless
# the scenario's own options name a server.
export PELUN_ANALYTICS_URL="${PELUN_ANALYTICS_URL:-http://127.0.0.1:9/collect}"
"$pelun" --headless --script "$script" --docs "$dir/docs" --now "2026-01-15 10:00" --server http://127.0.0.1:9 \
  ${script_args[@]+"${script_args[@]}"} "$@"
status=$?
exit $status
