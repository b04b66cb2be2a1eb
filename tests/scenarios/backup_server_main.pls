# The own-server backup's main road against the stand-in of the app's
# server: the welcome's restore choice opens the screen, the user enters the
# backup account, uploads the diary and has the backup ids mailed. The
# companion (backup_server_main.sh) restores the upload on a second device.
wait 3100
expect scene pelun-welcome
tap "I would like to restore my \"Pelun X Backup\" from the server."
wait 600
expect scene pelun-backup-pelun
tap 384 190
type "ann@example.org"
tap 384 320
type "0123456789abcdef-ann"
shot scenario-screens/backup_server_main.png
tap "Upload"
expect alert "Upload"
alert 2
wait 50
settle
expect alert "Upload"
print alerts
alert 1
tap "I've forgotten my Backup-ID"
wait 50
settle
expect alert "Backup-ID Recovery"
print alerts
alert 1
expect scene pelun-backup-pelun
