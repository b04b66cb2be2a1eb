# Companion of backup_email_restore.pls (read by run.sh): the calendar's
# news link opens the other-backups menu, whose e-mail backup writes a
# message with the backup attached. The attachment, read out of the message
# and saved to the card's download folder as a mail program would, restores
# the diary through the restore from device files after a period start was
# deleted; a file of another kind beside it is listed as unusable.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server || return 1
  prepare_calendar || return 1
  serve_news 101 pelun-backup-others
}

check() {
  local mail
  mail="$(ls "$docs"/Outbox/*.eml 2>/dev/null | head -n 1)"
  [ -n "$mail" ] || { echo "no message in the outbox" >&2; return 1; }
  mkdir -p "$docs/Download"
  python3 - "$mail" "$docs/Download" <<'PY' || return 1
import email, email.policy, sys
message = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
assert message["Subject"] == "Backup File", message["Subject"]
attachments = [p for p in message.iter_attachments()]
assert len(attachments) == 1, attachments
part = attachments[0]
assert part.get_filename() == "pelunbackup_email.txt", part.get_filename()
assert part.get_content_type() == "text/html", part.get_content_type()
data = part.get_payload(decode=True)
assert b"<close>OK</close>" in data
open(sys.argv[2] + "/" + part.get_filename(), "wb").write(data)
PY
  printf 'just some notes\n' >"$docs/Download/pelunbackup_notes.txt"
  sqlite3 "$docs/pelun.db" "DELETE FROM data WHERE day = '2025-11-03';" || return 1
  printf '{"grantedPermissions": ["Storage"]}\n' >"$docs/device-settings.json"
  serve_news 102 pelun-backup-others

  echo "the saved attachment restores the diary"
  run_app - <<'SCRIPT' || return 1
wait 3100
expect scene pelun
wait 2000
settle
expect text "Open pelun-backup-others"
# The news runs along the bar: the bar, not the text, is tapped.
tap 300 830
wait 600
tap "Restore from Folder"
wait 600
expect scene pelun-backup-other-selectfile
expect text "Download/pelunbackup_email.txt"
expect text "Download/pelunbackup_notes.txt"
shot scenario-screens/backup_email_restore_files.png
tap "Download/pelunbackup_notes.txt"
expect alert "Restore Backup"
alert 1
tap "Download/pelunbackup_email.txt"
expect alert "Restore Backup"
alert 2
wait 600
expect scene pelun
SCRIPT
}
