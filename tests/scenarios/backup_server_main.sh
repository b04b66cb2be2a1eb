# Companion of backup_server_main.pls (read by run.sh): the stand-in of the
# app's backup server keeps the upload; a second device, with a documents
# folder of its own, restores it and must hold every row of the first.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server
}

check() {
  expect_requests /!uploaduserdata/upload_backup.php 1 || return 1
  expect_requests /!uploaduserdata/recover-backupid.php 1 || return 1
  [ "$(stored_backups | wc -l)" = 1 ] || { echo "expected one backup on the server" >&2; return 1; }
  expect_pref '!pelbem!' 'ann@example.org' || return 1
  expect_pref '!pelbid!' '0123456789abcdef-ann' || return 1

  echo "a second device restores the backup"
  local second="$docs/../second"
  mkdir -p "$second"
  run_app - --docs "$second" <<'SCRIPT' || return 1
wait 3100
expect scene pelun-welcome
tap "I would like to restore my \"Pelun X Backup\" from the server."
wait 600
expect scene pelun-backup-pelun
tap 384 190
type "ann@example.org"
tap 384 320
type "0123456789abcdef-ann"
tap "Restore"
wait 50
settle
expect alert "Restore Backup"
alert 2
wait 600
expect scene pelun
# The road ends with a word that the restore worked.
expect alert "Restore Backup"
print alerts
alert 1
expect scene pelun
SCRIPT
  local first_rows second_rows
  first_rows="$(diary "$docs/pelun.db")"
  second_rows="$(diary "$second/pelun.db")"
  if [ -n "$(comm -23 <(echo "$first_rows" | sort) <(echo "$second_rows" | sort))" ]; then
    echo "rows of the first device are missing on the second:" >&2
    comm -23 <(echo "$first_rows" | sort) <(echo "$second_rows" | sort) >&2
    return 1
  fi
  # The diary itself is the same on both, row for row.
  local table
  for table in data multisex users; do
    if [ "$(sqlite3 "$docs/pelun.db" "SELECT * FROM $table ORDER BY id")" != \
         "$(sqlite3 "$second/pelun.db" "SELECT * FROM $table ORDER BY id")" ]; then
      echo "the table $table differs after the restore" >&2
      return 1
    fi
  done
}
