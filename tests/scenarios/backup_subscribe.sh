# Companion of backup_subscribe.pls (read by run.sh): the calendar's news
# link opens the subscription screen. The address is subscribed as typed,
# and the automatic backup to the server is set up with it: on, without
# sync, every five days, with a new backup id that the server is told; no
# backup is uploaded from the screen.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server || return 1
  prepare_calendar || return 1
  serve_news 101 pelun-subscribe
}

check() {
  expect_requests /!uploaduserdata/upload_subscription.php 1 || return 1
  expect_requests /!uploaduserdata/sendAutoBackupID.php 1 || return 1
  expect_requests /!uploaduserdata/upload_backup.php 0 || return 1
  grep -q '^POST /!uploaduserdata/upload_subscription.php eMail=Ann@Example.org ' "$backup_server_dir/requests.log" ||
    { echo "the subscription lacks the address as typed" >&2; return 1; }
  expect_pref '!issubsc!' 1 || return 1
  expect_pref '!subsc!' 'Ann@Example.org' || return 1
  expect_pref '!pelbem!' 'Ann@Example.org' || return 1
  expect_pref '!aub_m!' 1 || return 1
  expect_pref '!aub_d!' 0 || return 1
  expect_pref '!aus!' 0 || return 1
  expect_pref '!badays!' 5 || return 1
  local id
  id="$(pref '!pelbid!')"
  [ ${#id} = 20 ] || { echo "expected a new backup id, got \"$id\"" >&2; return 1; }
}
