# Companion of backup_email_popup.pls (read by run.sh): the cached ad
# configuration offers the e-mail sign-up from the first day, so the
# calendar's last start-up offer is the e-mail pop-up. With its switch on,
# the automatic backup goes first (a backup of the diary on the stand-in
# server), then the new backup id, then the subscription.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server || return 1
  prepare_calendar || return 1
  set_pref '!tm_bu!' 1 || return 1
  printf '["5*90*0*0*5*0*0*0*0*0*0*0*10*3000*3000*20*80***0*7*14*0*0*15*15*1"]\n' >"$docs/netData.json"
}

check() {
  expect_requests /!uploaduserdata/upload_backup.php 1 || return 1
  expect_requests /!uploaduserdata/sendAutoBackupID.php 1 || return 1
  expect_requests /!uploaduserdata/upload_subscription.php 1 || return 1
  [ "$(stored_backups | wc -l)" = 1 ] || { echo "expected one backup on the server" >&2; return 1; }
  expect_pref '!subsc!' 'ann@example.org' || return 1
  expect_pref '!issubsc!' 1 || return 1
  expect_pref '!pelbem!' 'ann@example.org' || return 1
  expect_pref '!aub_m!' 1 || return 1
  expect_pref '!askedem!' 1 || return 1
}
