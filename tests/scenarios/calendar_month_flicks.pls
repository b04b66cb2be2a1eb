# The month pages follow the finger: a quick swipe turns the month at once,
# a slow drag turns it only past half the screen, and a short drag glides
# back to the month it started from. The month title names the month in
# view. The drags run along the third row, which every month fills (a
# blank cell takes no touches) and begin inside a cell, not in the gap
# between two. The clock stands at 2026-01-15 10:00.
wait 3100
expect scene pelun-welcome
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 300
tap "OK"
wait 300
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "I agree"
wait 300
expect text "Jan 2026"

# A quick swipe to the left: the next month.
drag 600 330 300 330 60
wait 1500
settle
expect scene pelun
expect text "Feb 2026"
expect no text "Jan 2026"

# A quick swipe to the right: back to January.
drag 300 330 600 330 60
wait 1500
settle
expect text "Jan 2026"

# Two quick swipes to the right: over the turn of the year.
drag 300 330 600 330 60
wait 1500
drag 300 330 600 330 60
wait 1500
settle
expect text "Nov 2025"

# A slow drag to the left over more than half the screen: December.
drag 600 330 150 330 2000
wait 1500
settle
expect text "Dec 2025"
shot scenario-screens/calendar-month-flicks-december.png

# A short slow drag glides back: still December, and no day is opened.
drag 500 330 350 330 1500
wait 1500
settle
expect scene pelun
expect text "Dec 2025"
expect no text "Jan 2026"
expect no text "Nov 2025"
shot scenario-screens/calendar-month-flicks-snapped-back.png
