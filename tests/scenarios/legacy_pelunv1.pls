# The news of the app's server links to the first older calendar: a tap on
# the news in the live calendar's info bar opens it on the prepared diary,
# and a swipe to the left shows February in the live calendar. The second
# start (legacy_pelunv1.sh) taps a day into the day screen and comes back.
wait 3100
settle
expect scene pelun
tap "Meet the older calendar"
wait 300
settle
expect scene pelunv1
expect text "January 2026"
shot scenario-screens/legacy_pelunv1.png
drag 500 415 300 415 200
wait 300
settle
expect scene pelun
expect text "Feb 2026"
