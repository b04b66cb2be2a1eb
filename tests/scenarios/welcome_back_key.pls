# The welcome takes no key: the Android back key goes on to the system and
# the app leaves, which ends the script.
wait 3100
expect scene pelun-welcome
key back
expect text "never reached"
