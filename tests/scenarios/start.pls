# The start of the app on a fresh documents folder: the splash stays for the
# splash time, then the first start shows the welcome screen.
# The first-start screens and the month chooser keep the flat theme's
# button colours: white labels (confirmButtonText, the list text colour) on
# the confirm button's cyan.
allow contrast "restore choice"
allow contrast "new user choice"
allow contrast "ok label"
allow contrast "chooser today"
allow contrast "chooser choose"
expect scene main
expect layout
wait 2900
expect scene main
expect layout
wait 200
expect scene pelun-welcome
expect layout
settle

# The app goes away and comes back; nothing breaks.
suspend
wait 500
resume
wait 3500
expect scene pelun-welcome
expect layout

# The welcome takes no key, so on Android the back key goes on to the
# system, the app leaves here and the script ends.
key back
expect text "never reached"
