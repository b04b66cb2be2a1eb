# The statistics sharing from the settings: one press uploads the diary in
# its anonymous form to the stand-in of the app's server, whose answer is
# shown. The companion (users_sharestats.sh) reads what the server got.
wait 3100
settle
tap 713 698
wait 300
settle
tap 500 40
wait 600
drag 384 900 384 200 600
wait 1500
drag 384 900 384 200 600
wait 1500
drag 384 900 384 200 600
wait 1500
settle
tap "Share Statistics"
wait 600
settle
expect scene pelun-sharestats
# The modern theme's confirm button keeps its white label on purpose.
allow contrast "share"
expect layout
tap "Share my data"
wait 50
settle
expect alert "Upload"
alert 1
wait 300
key back
wait 300
settle
expect scene pelun-prefs
