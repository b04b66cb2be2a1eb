# The start of the app on a fresh documents folder: the splash stays for the
# splash time, then the first start shows the welcome screen.
expect scene main
wait 2900
expect scene main
wait 200
expect scene pelun-welcome
settle

# The app goes away and comes back; nothing breaks.
suspend
wait 500
resume
wait 3500
expect scene pelun-welcome

# The welcome takes no key, so on Android the back key goes on to the
# system, the app leaves here and the script ends.
key back
expect text "never reached"
