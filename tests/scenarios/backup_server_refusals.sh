# Companion of backup_server_refusals.pls (read by run.sh): nothing of the
# refused actions reaches the server, and what passed is stored.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server
}

check() {
  expect_requests /!uploaduserdata/upload_backup.php 0 || return 1
  expect_requests /!uploaduserdata/download_backup.php 1 || return 1
  expect_requests /!uploaduserdata/recover-backupid.php 1 || return 1
  expect_pref '!pelbem!' 'ann@example.org' || return 1
  expect_pref '!pelbid!' '0123456789abcdef-ann' || return 1
  [ -z "$(stored_backups)" ] || { echo "the server holds a backup of an empty diary" >&2; return 1; }
}
