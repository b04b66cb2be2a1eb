# Companion of backup_choose.pls (read by run.sh): the calendar's news link
# opens the old backup chooser, whose mail carries the backup file under its
# own name, which it keeps.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server || return 1
  prepare_calendar || return 1
  serve_news 101 pelun-backup-choose
}

check() {
  local mail
  mail="$(ls "$docs"/Outbox/*.eml 2>/dev/null | head -n 1)"
  [ -n "$mail" ] || { echo "no message in the outbox" >&2; return 1; }
  grep -q '^Subject: Pelun - Backup File' "$mail" || { echo "the message has another subject" >&2; return 1; }
  grep -q 'filename="pelunbackup_email.pel"' "$mail" || { echo "the backup is not attached under its name" >&2; return 1; }
}
