# Companion of diary_open_twice.pls (read by run.sh): while another process
# holds the documents folder's lock, as a running app does, a second app on
# the folder ends at once with a word on why, and the diary stays as it was.
check() {
  local before status=0 said
  before="$(sqlite3 "$docs/pelun.db" 'SELECT COUNT(*) FROM prefs;')"
  exec 9>>"$docs/pelun.lock"
  flock -n 9 || { echo "cannot hold the lock of the documents folder" >&2; exec 9>&-; return 1; }
  said="$(printf 'wait 3100\nexpect scene pelun\n' | run_app - 2>&1 >/dev/null)" || status=$?
  exec 9>&-
  [ "$status" = 3 ] || { echo "the second app ended with $status, not 3" >&2; return 1; }
  case "$said" in
    *"is already open in another Pelun"*) ;;
    *) echo "the second app did not say that the diary is open: $said" >&2; return 1 ;;
  esac
  [ "$(sqlite3 "$docs/pelun.db" 'SELECT COUNT(*) FROM prefs;')" = "$before" ] || {
    echo "the second app wrote to the diary" >&2
    return 1
  }
  # Once the other one has ended, the app opens the diary again.
  printf 'wait 3100\nexpect scene pelun-welcome\n' | run_app - >/dev/null 2>&1 || {
    echo "the app did not start once the folder was free" >&2
    return 1
  }
}
