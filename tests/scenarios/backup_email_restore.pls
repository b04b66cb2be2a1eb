# The e-mail backup from the other-backups menu, which the calendar's news
# link opens; the companion (backup_email_restore.sh) reads the message and
# restores the diary from its attachment.
wait 3100
expect scene pelun
wait 2000
settle
expect text "Open pelun-backup-others"
# The news runs along the bar: the bar, not the text, is tapped.
tap 300 830
wait 600
expect scene pelun-backup-others
shot scenario-screens/backup_email_restore_menu.png
tap "eMail Backup"
wait 100
print mails
expect file pelunbackup_email.txt
expect no file pelunbackup_email.pel
