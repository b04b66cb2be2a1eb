# Shared by the community scenarios (read through run.sh): the loopback
# community server (build/fake_community), which is also the app's server
# for these runs, so that the calendar's news link, the redirect pages and
# the newsletter reach it, and the calendar's news that opens a scene.
# English texts, unless the run names a language of its own (the walks
# over every scene run in several).
[[ " ${options[*]-} " == *" --lang "* ]] || options+=(--lang en-US)

community_pid=""
community_url=""
community_log="$docs/../community-commands.log"
community_news="$docs/../community-news.txt"

# start_community [ACCOUNT...]: starts the server with the accounts
# (EMAIL:PASSWORD:NICK:IDHEX) and points the app at it.
start_community() {
  local server out="$docs/../community-server.out" i args=()
  server="$(dirname "$pelun")/fake_community"
  [ -x "$server" ] || { echo "$server is missing (build the fake_community target)" >&2; return 1; }
  for a in "$@"; do args+=(--account "$a"); done
  : >"$community_news"
  "$server" --news-file "$community_news" --log "$community_log" ${args[@]+"${args[@]}"} >"$out" 2>&1 &
  community_pid=$!
  for i in $(seq 100); do
    community_url="$(sed -n 's/^listening on //p' "$out")"
    [ -n "$community_url" ] && break
    kill -0 "$community_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$community_url" ]; then
    echo "the community server did not start:" >&2
    cat "$out" >&2
    return 1
  fi
  export PELUN_COMMUNITY_URL="$community_url"
  export PELUN_FACEBOOK_URL="$community_url/facebook"
  options+=(--server "$community_url")
}

# Called by the runner when it ends.
cleanup() {
  if [ -n "$community_pid" ]; then
    kill "$community_pid" 2>/dev/null
    wait "$community_pid" 2>/dev/null
  fi
}

# news ID SCENE: the calendar's next news is a link to that scene, under
# the text "Open SCENE". Each run takes a news id only once.
news() {
  printf '%s*Open %s*pelun:%s*%s\n' "$1" "$2" "$2" "$1" >"$community_news"
}

# A diary past its first start, with the consent given and no interstitial due.
prepare_diary() {
  set_pref '!fs!' 0 || return 1
  set_pref '!tm_ver!' 1 || return 1
  set_pref '!ri!' $(($(date -d "2026-01-15 10:00" +%s) - 3600)) || return 1
}

# expect_command LINE: the community server got that command ("cmd mail").
expect_command() {
  grep -qxF "$1" "$community_log" 2>/dev/null || {
    echo "expected the command \"$1\"; the server got:" >&2
    cat "$community_log" >&2 2>/dev/null
    return 1
  }
}

# b64 TEXT: the form in which the app stores the account's e-mail and nickname.
b64() {
  printf '%s' "$1" | base64 -w0
}
