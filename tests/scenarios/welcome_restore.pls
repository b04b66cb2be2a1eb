# The welcome's restore choice opens the own-server backup screen with an
# empty backup-id field, for the id of the backup to restore.
wait 3100
expect scene pelun-welcome
tap "I would like to restore my \"Pelun X Backup\" from the server."
wait 600
expect scene pelun-backup-pelun
expect text "Restore"
expect text "Upload"
