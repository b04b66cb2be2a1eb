# With the Dropbox switch off (as shipped) the Dropbox screens show the
# unavailable screen.
# profiles: android iphone ipad
wait 3100
expect scene pelun
wait 2000
settle
tap "Open pelun-backup-dropbox"
wait 600
expect scene pelun-backup-dropbox
expect text "Dropbox Backup"
expect text "The Dropbox backup is no longer available."
expect text "Please use the Pelun Server Backup to keep your data safe."
expect layout
shot scenario-screens/dropbox_off.png
