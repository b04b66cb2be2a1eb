# The news of the app's server links to the second older calendar, here in
# the flat look: a tap on the news opens it on the prepared diary, and a
# drag of more than half the screen to the left shows February in the live
# calendar. The second start (legacy_pelunv2.sh) taps a day into the day
# screen and comes back.
wait 3100
settle
expect scene pelun
expect text "Meet the older calendar"
# In the flat look the bar itself takes the tap, below its text.
tap 400 905
wait 300
settle
expect scene pelunv2
expect text "Jan 2026"
shot scenario-screens/legacy_pelunv2.png
drag 600 367 150 367 300
wait 400
settle
expect scene pelun
expect text "Feb 2026"
