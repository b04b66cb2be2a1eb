# The settings hub's backup rows open the backup screens, and their ways
# back lead to the hub; the subscription screen opened from the hub goes
# back to the calendar.
wait 3100
expect scene pelun
tap 710 697
wait 800
expect scene pelun-prefs
drag 384 850 384 150 3000
wait 1500
tap "Pelun Server Backup"
wait 800
expect scene pelun-backup-pelun
key back
wait 800
# The hub comes back where its list was when the row was tapped.
expect scene pelun-prefs
tap "Other Backups"
wait 800
expect scene pelun-backup-others
tap 100 50
wait 800
expect scene pelun-prefs
# The newsletter row lies further down the list.
drag 384 850 384 250 3000
wait 1000
drag 384 850 384 250 3000
wait 1000
drag 384 850 384 250 3000
wait 1500
tap "Newsletter"
wait 800
expect scene pelun-subscribe
tap 100 50
wait 800
expect scene pelun
