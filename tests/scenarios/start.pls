# The start of the app on a fresh documents folder: the splash stays for the
# splash time, then the first start asks for the welcome screen. No screen
# of the app is built into this program yet, so the scene manager reports
# the missing module in its error alert and no scene is shown.
expect scene main
wait 2900
expect scene main
wait 200
expect alert "Director Class - ERROR"
print alerts
alert 1
expect scene main
settle

# The app goes away and comes back; nothing breaks.
suspend
wait 500
resume
wait 3500

# Without a screen nobody handles the back key, so on Android the app
# leaves here and the script ends.
key back
expect text "never reached"
