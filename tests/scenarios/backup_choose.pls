# The old backup chooser and its mailed backup.
wait 3100
expect scene pelun
wait 2000
settle
expect text "Open pelun-backup-choose"
tap 300 830
wait 600
expect scene pelun-backup-choose
expect text "Choose Backup"
tap "Backup via eMail"
wait 100
print mails
expect file pelunbackup_email.pel
shot scenario-screens/backup_choose.png
