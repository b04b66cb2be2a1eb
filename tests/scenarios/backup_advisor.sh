# Companion of backup_advisor.pls (read by run.sh): the calendar's news link
# opens the backup advisor; its upload reaches the stand-in server, a short
# backup id does not, and no automatic backup is switched on.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server || return 1
  prepare_calendar || return 1
  serve_news 101 pelun-backupadvisor
}

check() {
  expect_requests /!uploaduserdata/upload_backup.php 1 || return 1
  [ "$(stored_backups | wc -l)" = 1 ] || { echo "expected one backup on the server" >&2; return 1; }
  expect_pref '!pelbem!' 'ann@example.org' || return 1
  local id
  id="$(pref '!pelbid!')"
  [ ${#id} = 20 ] || { echo "expected the proposed backup id with its last five characters typed again, got \"$id\"" >&2; return 1; }
  grep -q "BackupId=$id\$" "$backup_server_dir/requests.log" || { echo "the upload did not carry the id" >&2; return 1; }
  expect_pref '!aub_m!' 0 || return 1
}
