# The plain start screen: its texts, taps on its button, and the keys and
# system events it lets pass.
expect text "Pelun"
expect text "A diary for your cycle"
expect text "Nothing tapped yet"
expect no text "Tapped once"

# A tap on the button's label reaches the button below it.
tap "Tap here"
expect text "Tapped once"
expect no text "Nothing tapped yet"

# A tap on the button's edge and a long press count as well.
tap 220 594
expect text "Tapped 2 times"
press 384 594 600
expect text "Tapped 3 times"

# A finger that slides off the button before it is lifted is no tap.
drag 384 594 384 900 300
expect text "Tapped 3 times"
# Nor is a tap beside the button.
tap 100 594
expect text "Tapped 3 times"

wait 2000
settle
suspend
wait 500
resume
key menu

# Turned on its side the screen is built anew for the wider canvas and
# keeps its count.
rotate landscapeLeft
expect text "Tapped 3 times"
expect text "Android · Pixel 5 · 2160 × 1080"
tap "Tap here"
expect text "Tapped 4 times"
rotate portrait
expect text "Tapped 4 times"
expect text "Pelun"
dump

# The start screen does not handle the back key, so on Android the app
# leaves here and the script ends.
key back
expect text "never reached"
