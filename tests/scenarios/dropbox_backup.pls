# The Dropbox backup with the switch on, against the loopback stand-in: the
# calendar's news link opens the Dropbox backup screen, the user connects
# (the authorisation page in the web pop-up), uploads a backup by hand and
# restores the automatic backup from the file list without a question. The
# companion (dropbox_backup.sh) checks the requests the stand-in got.
wait 3100
expect scene pelun
wait 2000
settle
expect text "Open pelun-backup-dropbox"
tap "Open pelun-backup-dropbox"
wait 600
expect scene pelun-backup-dropbox
expect text "Connect"
expect no text "Upload"
shot scenario-screens/dropbox_backup_disconnected.png
tap "Connect"
settle
wait 500
settle
expect text "Allow Pelun?"
shot scenario-screens/dropbox_authorise.png
tap "› Allow"
settle
wait 100
expect text "Disconnect"
expect text "Upload"
shot scenario-screens/dropbox_backup_connected.png
tap "Upload"
settle
tap "Restore"
wait 100
settle
wait 100
expect scene pelun-backup-dropbox-selectfile
expect text "autobackup"
shot scenario-screens/dropbox_selectfile.png
tap "autobackup"
settle
wait 200
expect scene pelun
