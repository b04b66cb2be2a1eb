# Shared by the backup scenarios (read through their companions): the
# stand-in of the app's backup server on a free loopback port, which keeps
# what it receives, and the checks on what it got.
# English texts, unless the run names a language of its own (the walks
# over every scene run in several).
[[ " ${options[*]-} " == *" --lang "* ]] || options+=(--lang en-US)

backup_server_dir="$docs/../server"
backup_server_pid=""
backup_server_url=""

# start_backup_server: starts the server and points the app at it.
start_backup_server() {
  command -v python3 >/dev/null || { echo "the python3 program is needed" >&2; return 1; }
  mkdir -p "$backup_server_dir"
  local log="$backup_server_dir/server.log" port="" i
  python3 -u "$(dirname "$script")/backup_server.py" "$backup_server_dir" >"$log" 2>&1 &
  backup_server_pid=$!
  for i in $(seq 100); do
    port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$log")"
    [ -n "$port" ] && break
    kill -0 "$backup_server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$port" ]; then
    echo "the backup server did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  backup_server_url="http://127.0.0.1:$port"
  options+=(--server "$backup_server_url")
}

# Called by the runner when it ends.
cleanup() {
  if [ -n "$backup_server_pid" ]; then
    kill "$backup_server_pid" 2>/dev/null
    wait "$backup_server_pid" 2>/dev/null
  fi
}

# requests_to PATH: how many requests to that path the server got.
requests_to() {
  grep -c "^[A-Z]* $1 " "$backup_server_dir/requests.log" 2>/dev/null
}

# expect_requests PATH N: the server got N requests to that path.
expect_requests() {
  local got
  got="$(requests_to "$1")"
  if [ "${got:-0}" != "$2" ]; then
    echo "expected $2 requests to $1, but the server got ${got:-0}" >&2
    cat "$backup_server_dir/requests.log" >&2 2>/dev/null
    return 1
  fi
}

# stored_backups: every backup the server keeps, one file a line.
stored_backups() {
  find "$backup_server_dir/backups" -name '*.pel' 2>/dev/null | sort
}

# serve_news ID SCENE: the calendar's info bar gets a news whose link opens SCENE.
serve_news() {
  printf '%s*Open %s*pelun:%s*%s\n' "$1" "$2" "$2" "$1" >"$backup_server_dir/news.txt"
}

# diary DB: the rows of the diary's tables, and the preferences that
# neither the backup nor the restore writes itself.
diary() {
  sqlite3 "$1" "SELECT 'data', * FROM data ORDER BY id;
                SELECT 'multisex', * FROM multisex ORDER BY id;
                SELECT 'users', * FROM users ORDER BY id;
                SELECT 'prefs', * FROM prefs WHERE pref NOT IN
                  ('!lb!', '!ln!', '!ac!', '!lbafile!', '!fst!', '!laulm!', '!abs!', '!pelbem!', '!pelbid!',
                   '!tm_bu!', '!lu!', '!fs!')
                ORDER BY id;"
}

# prepare_calendar: the first start is over and the calendar opens without
# any of its own offers: the consent accepted, no interstitial due, the
# location offer just made.
prepare_calendar() {
  local now
  now=$(date -d "2026-01-15 10:00" +%s)
  set_pref '!fs!' 0 || return 1
  set_pref '!tm_ver!' 1 || return 1
  set_pref '!ri!' $((now - 3600)) || return 1
  set_pref '!locdt!' "$now" || return 1
}
