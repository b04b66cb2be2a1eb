# Companion of ads_info_page.pls (read by run.sh): the cached server
# configuration names the page, and each later start checks what the
# calendar did with it and what it stored in "!fsInfoVer!". The pages come
# from a small web server on the loopback address, since the calendar shows
# only a web page (http or https) as the information page.
options+=(--lang en-US)

pages="$docs/../pages"
page_server_pid=""
page_server_url=""

# start_page_server: serves the pages folder on a free loopback port and
# sets page_server_url once the server has said which port it took.
start_page_server() {
  command -v python3 >/dev/null || { echo "the python3 program is needed" >&2; return 1; }
  mkdir -p "$pages"
  local log="$pages/../page-server.log" port="" i
  python3 -u -m http.server --bind 127.0.0.1 --directory "$pages" 0 >"$log" 2>&1 &
  page_server_pid=$!
  for i in $(seq 100); do
    port="$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$log")"
    [ -n "$port" ] && break
    kill -0 "$page_server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$port" ]; then
    echo "the page server did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  page_server_url="http://127.0.0.1:$port"
}

# Called by the runner when it ends.
cleanup() {
  if [ -n "$page_server_pid" ]; then
    kill "$page_server_pid" 2>/dev/null
    wait "$page_server_pid" 2>/dev/null
  fi
}

# serve_page VERSION [EMBEDDED]: a page for that version and the cached
# server configuration that names it.
serve_page() {
  mkdir -p "$pages"
  printf '<html><head><title>What'"'"'s new in Pelun X</title></head><body><p>News page, version %s.</p></body></html>\n' \
    "$1" >"$pages/info-v$1.html"
  printf '{"fullscreenInfoURL": "%s/info-v%s.html", "fullscreenInfoVersion": %s}\n' \
    "$page_server_url" "$1" "$1" >"$docs/plxconfig.json"
}

prepare() {
  set_pref '!tm_ver!' 1 || return 1
  # An interstitial was shown an hour ago, so none is due in these starts.
  set_pref '!ri!' $(($(date -d "2026-01-15 10:00" +%s) - 3600)) || return 1
  start_page_server || return 1
  serve_page 1
}

check() {
  expect_pref '!fsInfoVer!' 1 || return 1

  echo "second start, version 1 again: no page"
  run_app - <<'SCRIPT' || return 1
wait 3100
expect scene pelun
wait 3500
expect no text "What's new in Pelun X"
SCRIPT
  expect_pref '!fsInfoVer!' 1 || return 1

  echo "third start, version 2: the page again"
  serve_page 2
  run_app - <<'SCRIPT' || return 1
wait 3100
expect scene pelun
wait 3100
expect text "News page, version 2."
# The page closes itself through its "engine:close" link; the overlay and
# the close button stay until touched.
navigate "engine:close"
wait 100
expect no text "News page, version 2."
tap 733 65
wait 300
expect scene pelun
SCRIPT
  expect_pref '!fsInfoVer!' 2 || return 1

  echo "fourth start, version 3 in the embedded web view"
  serve_page 3
  printf '{"fullscreenInfoEmbedded": true}\n' >"$docs/ads-settings.json"
  run_app - <<'SCRIPT' || return 1
wait 3100
expect scene pelun
wait 3100
expect text "News page, version 3."
key back
wait 300
expect no text "News page, version 3."
expect scene pelun
SCRIPT
  expect_pref '!fsInfoVer!' 3
}
