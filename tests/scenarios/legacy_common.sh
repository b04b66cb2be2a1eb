# Shared by the companions of the legacy_*.pls scenarios (read by them, not
# by the runner): the older calendars are reached only through a news link
# of the live calendar's info bar, so a small web server on the loopback
# address answers the news request, and the app is pointed at it.

news_dir="$docs/../news"
news_server_pid=""

# start_news_server: serves the news folder on a free loopback port and
# makes the app's server that address.
start_news_server() {
  command -v python3 >/dev/null || { echo "the python3 program is needed" >&2; return 1; }
  mkdir -p "$news_dir/!extras"
  local log="$news_dir/../news-server.log" port="" i
  python3 -u -m http.server --bind 127.0.0.1 --directory "$news_dir" 0 >"$log" 2>&1 &
  news_server_pid=$!
  for i in $(seq 100); do
    port="$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$log")"
    [ -n "$port" ] && break
    kill -0 "$news_server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$port" ]; then
    echo "the news server did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  options+=(--server "http://127.0.0.1:$port")
}

# serve_news ID TEXT LINK: the news record the next request gets.
serve_news() {
  printf '%s*%s*%s*' "$1" "$2" "$3" >"$news_dir/!extras/pelunx_infobartext.php"
}

cleanup() {
  if [ -n "$news_server_pid" ]; then
    kill "$news_server_pid" 2>/dev/null
    wait "$news_server_pid" 2>/dev/null
  fi
}
