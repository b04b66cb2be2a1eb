# The refusals of the own-server backup screen on a new device: empty and
# wrong fields, a restore for an account without a backup, the recovery for
# an unknown address, and the upload of an empty diary, which would
# overwrite a good backup on the server.
wait 3100
expect scene pelun-welcome
tap "I would like to restore my \"Pelun X Backup\" from the server."
wait 600
expect scene pelun-backup-pelun
# Both fields empty: two alerts, one after the other.
tap "Restore"
expect alert "Error"
alert 1
expect alert "The Backup-ID is too short."
alert 1
tap 384 190
type "ann@example"
tap 384 320
type "0123456789abcdef-ann"
tap "Restore"
expect alert "This eMail address is not valid."
alert 1
tap 384 190
type ".org"
tap "Restore"
wait 50
settle
expect alert "Restore Backup"
print alerts
alert 1
wait 600
expect scene pelun-backup-pelun
tap "I've forgotten my Backup-ID"
wait 50
settle
expect alert "Backup-ID Recovery"
alert 1
tap "Upload"
expect alert "Upload"
print alerts
shot scenario-screens/backup_server_refusals.png
alert 1
expect scene pelun-backup-pelun
