# With no screen of the app built in, nothing handles the Android back key
# after the start, so the app leaves; the alerts of the missing screen and
# of the logger are answered first, because an open alert takes the back key
# itself.
wait 3100
expect alert "Director Class - ERROR"
key back
settle
expect alert "Oops, an error occurred"
key back
expect scene main
key back
expect text "never reached"
