# The Wi-Fi backup screen from the other-backups menu: the address with its
# token is shown and legible, the backup file waits for the browser, and
# the back arrow closes the page again and deletes the file.
# profiles: android ipad
wait 3100
expect scene pelun
tap 710 697
wait 800
expect scene pelun-prefs
drag 384 850 384 150 3000
wait 1500
tap "Other Backups"
wait 800
expect scene pelun-backup-others
tap "Wi-Fi Backup"
wait 800
expect scene pelun-backup-wifi
expect text "Connect your computer to the same Wi-Fi network"
expect object "address"
expect file pelunbackup_email.pel
expect layout
shot scenario-screens/backup_wifi.png
tap 100 50
wait 800
expect scene pelun-backup-others
expect no file pelunbackup_email.pel
