# Shared by the reminder scenarios' companions (read by run.sh through them).

# expect_planned SCRIPT-OUTPUT LINE...: every line (a time and a quoted
# alert, as `print notifications` writes them) is among the planned ones.
expect_planned() {
  local out="$1" line
  shift
  for line in "$@"; do
    if ! grep -qF -- "$line" <<<"$out"; then
      echo "expected a planned notification: $line" >&2
      echo "$out" >&2
      return 1
    fi
  done
}

# expect_not_planned SCRIPT-OUTPUT LINE...
expect_not_planned() {
  local out="$1" line
  shift
  for line in "$@"; do
    if grep -qF -- "$line" <<<"$out"; then
      echo "expected no planned notification: $line" >&2
      return 1
    fi
  done
}

# planned_notifications: a new start of the app on the documents folder,
# and what its notifications service holds.
planned_notifications() {
  run_app - <<'SCRIPT'
wait 100
print notifications
SCRIPT
}

# start_news_server TEXT LINK: the calendar's news comes from a small web
# server on the loopback address (the app's server for this run), with a
# news text and a link such as "pelun:pelun-nuvaring", which opens a scene
# by its name. The runner's cleanup stops it.
news_server_pid=""
start_news_server() {
  command -v python3 >/dev/null || { echo "the python3 program is needed" >&2; return 1; }
  local news="$docs/../news"
  mkdir -p "$news/!extras"
  printf '7*%s*%s*1' "$1" "$2" >"$news/!extras/pelunx_infobartext.php"
  local log="$news/../news-server.log" port="" i
  python3 -u -m http.server --bind 127.0.0.1 --directory "$news" 0 >"$log" 2>&1 &
  news_server_pid=$!
  for i in $(seq 100); do
    port="$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$log")"
    [ -n "$port" ] && break
    kill -0 "$news_server_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "the news server did not start:" >&2; cat "$log" >&2; return 1; }
  options+=(--server "http://127.0.0.1:$port")
}

cleanup() {
  if [ -n "$news_server_pid" ]; then
    kill "$news_server_pid" 2>/dev/null
    wait "$news_server_pid" 2>/dev/null
  fi
}

# use_live_partner_layer [SDK-SETTINGS]: the app of this run is a build with
# the partner reminder service switched live: a resource folder of links to
# the app's resources (the build's, beside the program) with a
# "build-settings.json" that says so. The optional JSON goes to the partner
# SDK stand-in's entry of "sdk-settings.json".
use_live_partner_layer() {
  local resources
  resources="$(cd "$(dirname "$pelun")/resources" && pwd)" || return 1
  local live="$docs/../live-resources" entry
  mkdir -p "$live"
  for entry in "$resources"/*; do
    ln -s "$entry" "$live/$(basename "$entry")" || return 1
  done
  printf '{"derir": {"live": true}}\n' >"$live/build-settings.json"
  export PELUN_RESOURCES="$live"
  if [ -n "${1:-}" ]; then
    printf '{"derir": %s}\n' "$1" >"$docs/sdk-settings.json"
  fi
}
