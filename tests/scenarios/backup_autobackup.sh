# Companion of backup_autobackup.pls (read by run.sh): the automatic backup
# was switched on with an interval of two days. Once the first start is
# over, the app's exit a day later uploads nothing; three days later it
# uploads the diary.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server
}

check() {
  expect_pref '!aub_m!' 1 || return 1
  expect_pref '!aub_d!' 0 || return 1
  expect_pref '!badays!' 2 || return 1
  expect_requests /!uploaduserdata/upload_backup.php 0 || return 1
  # The first start is over: the next starts open the calendar.
  set_pref '!fs!' 0 || return 1

  echo "one day later: not due yet"
  run_app - --now "2026-01-16 10:00" <<'SCRIPT' || return 1
wait 3100
expect scene pelun
suspend
wait 100
settle
SCRIPT
  expect_requests /!uploaduserdata/upload_backup.php 0 || return 1

  echo "three days later: the exit uploads the diary"
  run_app - --now "2026-01-18 10:00" <<'SCRIPT' || return 1
wait 3100
expect scene pelun
suspend
wait 100
settle
SCRIPT
  expect_requests /!uploaduserdata/upload_backup.php 1 || return 1
  [ "$(stored_backups | wc -l)" = 1 ] || { echo "expected one backup on the server" >&2; return 1; }
  grep -q '<day>2025-12-01</day>' "$(stored_backups)" || { echo "the uploaded backup lacks the diary" >&2; return 1; }
  expect_pref '!abs!' 2 || return 1
  [ -n "$(pref '!laulm!')" ] || { echo "the server's backup time was not kept" >&2; return 1; }
}
