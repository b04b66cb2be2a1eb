# options: --device iphone8
# profiles: iphone8 iphone
# The month calendar turned on its side shows the year overview of the
# shown year; a tap on the next year in its title bar shows that year, and
# turning the device upright again shows the calendar on the same month.
# (On Android the calendar stays as it is, so this runs on an iPhone.)
# The first-start screens and the month chooser keep the flat theme's
# button colours: white labels (confirmButtonText, the list text colour) on
# the confirm button's cyan.
allow contrast "restore choice"
allow contrast "new user choice"
allow contrast "ok label"
allow contrast "chooser today"
allow contrast "chooser choose"
wait 3100
expect scene pelun-welcome
expect layout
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
expect layout
expect text "Jan 2026"

rotate landscapeLeft
wait 300
expect scene pelun-landscape
expect layout
expect text "2025"
expect text "2026"
expect text "2027"
expect text "Dec"
shot scenario-screens/calendar-landscape.png
expect layout

tap "2027"
wait 300
expect scene pelun-landscape
expect text "2028"
expect no text "2025"
shot scenario-screens/calendar-landscape-2027.png
expect layout

rotate portrait
wait 300
settle
expect scene pelun
expect layout
expect text "Jan 2026"
