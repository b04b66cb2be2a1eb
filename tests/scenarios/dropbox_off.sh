# Companion of dropbox_off.pls (read by run.sh): the build as shipped, with
# the Dropbox switch off; the calendar's news link names the Dropbox backup
# screen, and then the file list, by their scene names.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server || return 1
  prepare_calendar || return 1
  serve_news 303 pelun-backup-dropbox
}

check() {
  # Nothing went to any Dropbox host (a second run, with a news of its own).
  serve_news 304 pelun-backup-dropbox
  local out
  out="$(run_app - <<'SCRIPT'
wait 3100
wait 2000
settle
tap "Open pelun-backup-dropbox"
wait 600
settle
print requests
SCRIPT
)" || return 1
  if echo "$out" | grep -qE 'dropbox\.com|/1/|oauth'; then
    echo "a Dropbox request was sent with the switch off:" >&2
    echo "$out" >&2
    return 1
  fi
}
