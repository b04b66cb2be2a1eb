# The automatic backup is switched on in its settings, reached from the
# own-server backup screen, and its interval turned to two days; the
# own-server screen then tells the state. The companion
# (backup_autobackup.sh) moves the app's clock past the interval and sees
# the upload.
wait 3100
tap "I would like to restore my \"Pelun X Backup\" from the server."
wait 600
expect scene pelun-backup-pelun
tap 384 190
type "ann@example.org"
tap 384 320
type "0123456789abcdef-ann"
expect text "disabled"
tap "Auto Backup"
wait 600
expect scene pelun-backup-setsync
expect no text "Set Auto Sync"
# The server-backup switch; the picker starts at the first start's 5 days
# and is turned slowly three rows down to 2 days.
tap 658 190
wait 100
expect text "Set Auto Sync"
drag 384 452 384 611 3000
wait 1500
shot scenario-screens/backup_autobackup.png
# The back arrow stores the interval and returns to the own-server screen.
tap 100 50
wait 600
expect scene pelun-backup-pelun
expect text "every 2 days"
shot scenario-screens/backup_autobackup_state.png
suspend
wait 100
settle
