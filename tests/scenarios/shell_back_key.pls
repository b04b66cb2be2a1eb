# After the start the welcome screen shows; it takes no key, so the Android
# back key goes on to the system and the app leaves.
wait 3100
expect scene pelun-welcome
key back
expect text "never reached"
