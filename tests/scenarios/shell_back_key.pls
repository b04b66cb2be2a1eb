# With no screen of the app built in, nothing handles the Android back key
# after the start, so the app leaves; the alert of the missing screen is
# answered first, because an open alert takes the back key itself.
wait 3100
expect alert "Director Class - ERROR"
key back
expect scene main
key back
expect text "never reached"
