# The backup advisor: the offer, the upload panel, a backup id that is too
# short, then the upload of the diary to the stand-in server.
wait 3100
expect scene pelun
wait 2000
settle
expect text "Open pelun-backupadvisor"
tap 300 830
wait 600
expect scene pelun-backupadvisor
expect text "Not interested"
tap "Let's do it. Sounds great."
wait 100
tap 384 312
type "ann@example.org"
# The proposed id of 20 characters, five taken away: too short.
tap 384 472
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
tap "Upload"
expect alert "The Backup-ID is too short."
alert 1
tap 384 472
type "vwxyz"
shot scenario-screens/backup_advisor.png
tap "Upload"
expect alert "Upload"
alert 2
wait 50
settle
expect alert "Upload"
alert 1
expect scene pelun-backupadvisor
