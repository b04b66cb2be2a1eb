# The Dropbox photo transfer with the switch on, against the loopback
# stand-in: connect, restore the remote day photos (they replace the
# device's), then upload the device's photos in place of the remote ones. The companion (dropbox_photos.sh) checks both folders.
wait 3100
expect scene pelun
wait 2000
settle
tap "Open pelun-backup-dropbox-photos"
wait 600
expect scene pelun-backup-dropbox-photos
expect text "Photo Backup"
expect no text "Restore"
tap "Connect"
settle
wait 500
settle
tap "› Allow"
settle
wait 100
expect text "Restore"
tap "Restore"
settle
expect alert "Are you sure?"
alert 2
settle
wait 200
settle
wait 100
expect text "Downloading (1/1)"
expect file Images/dphoto-2026-01-12.jpg
tap "Upload"
expect alert "Are you sure?"
alert 2
settle
wait 200
settle
wait 100
expect text "Uploading (1/1)"
shot scenario-screens/dropbox_photos.png
