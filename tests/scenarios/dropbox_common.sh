# Shared by the Dropbox scenarios (read through their companions): a build
# with the Dropbox switch on (a resource folder of links to the app's
# resources whose "build-settings.json" turns it on and points the client at
# the loopback Dropbox stand-in, build/fake_dropbox), and the checks on
# what that stand-in got. The calendar's news link opens the screens.
. "$(dirname "$script")/backup_common.sh"

dropbox_pid=""
dropbox_url=""
dropbox_folder="$docs/../dropbox-app-folder"
dropbox_log="$docs/../dropbox-requests.log"

# start_dropbox: starts the stand-in and switches Dropbox on for this run.
start_dropbox() {
  local server out="$docs/../dropbox-server.out" i
  server="$(dirname "$pelun")/fake_dropbox"
  [ -x "$server" ] || { echo "$server is missing (build the fake_dropbox target)" >&2; return 1; }
  mkdir -p "$dropbox_folder"
  "$server" "$dropbox_folder" "$dropbox_log" >"$out" 2>&1 &
  dropbox_pid=$!
  for i in $(seq 100); do
    dropbox_url="$(sed -n 's/^listening on //p' "$out")"
    [ -n "$dropbox_url" ] && break
    kill -0 "$dropbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$dropbox_url" ] || { echo "the Dropbox stand-in did not start:" >&2; cat "$out" >&2; return 1; }
  local resources live="$docs/../dropbox-resources" entry
  # Links to the app's resources (the build's, beside the program).
  resources="$(cd "$(dirname "$pelun")/resources" && pwd)" || return 1
  mkdir -p "$live"
  for entry in "$resources"/*; do
    ln -s "$entry" "$live/$(basename "$entry")" || return 1
  done
  printf '{"canUseDropbox": true, "dropbox": {"consumerKey": "abcdefghijklmno", "consumerSecret": "onmlkjihgfedcba", "apiHost": "%s", "contentHost": "%s", "webHost": "%s", "probeUrl": "%s/"}}\n' \
    "$dropbox_url" "$dropbox_url" "$dropbox_url" "$dropbox_url" >"$live/build-settings.json"
  export PELUN_RESOURCES="$live"
}

cleanup() {
  if [ -n "$dropbox_pid" ]; then
    kill "$dropbox_pid" 2>/dev/null
    wait "$dropbox_pid" 2>/dev/null
  fi
  if [ -n "$backup_server_pid" ]; then
    kill "$backup_server_pid" 2>/dev/null
    wait "$backup_server_pid" 2>/dev/null
  fi
}

# wait_for_dropbox_log: the stand-in replaces its log every 100 ms; this
# waits until it has written the requests of the run.
wait_for_dropbox_log() {
  sleep 0.3
}

# dropbox_requests PATTERN: the logged requests whose line matches.
dropbox_requests() {
  grep -E "$1" "$dropbox_log" 2>/dev/null
}

# expect_dropbox_request PATTERN [N]: N (default 1) requests match.
expect_dropbox_request() {
  local got
  got="$(dropbox_requests "$1" | wc -l)"
  if [ "$got" != "${2:-1}" ]; then
    echo "expected ${2:-1} requests matching $1, the stand-in got $got:" >&2
    cat "$dropbox_log" >&2 2>/dev/null
    return 1
  fi
}

# No request carried its signature in the address.
expect_signatures_in_headers() {
  if cut -d'|' -f1 "$dropbox_log" | grep -q oauth_signature; then
    echo "a request carried its signature in the address:" >&2
    cat "$dropbox_log" >&2
    return 1
  fi
}
