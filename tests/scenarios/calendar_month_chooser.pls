# A tap on the month title of the calendar opens the month and year
# chooser on today's month and year. The wheels are turned to March of the
# next year, and "Selected Month/Year" shows the calendar on that month;
# the chooser opened again and closed leaves it there, and its today
# button brings back today's month.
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

tap "Jan 2026"
wait 100
expect text "Selected Month/Year"
expect text "January"
expect text "2026"
shot scenario-screens/calendar-month-chooser.png
expect layout
# Two entries up on the month wheel, one on the year wheel.
drag 250 560 250 454 2000
drag 560 560 560 507 2000
wait 1500
settle
shot scenario-screens/calendar-month-chooser-turned.png
expect layout
tap "Selected Month/Year"
wait 300
settle
expect scene pelun
# With the consent given, the next calendar of this first start offers
# the location service; the back key closes the offer.
expect text "Allow Pelun X to Respond to Your Location"
key back
wait 300
expect layout
expect text "Mar 2027"
expect no text "Selected Month/Year"

# The back key closes the chooser, as it closes every other pop-up, and
# leaves the calendar on its month instead of the app.
tap "Mar 2027"
wait 100
expect text "Selected Month/Year"
key back
wait 300
settle
expect scene pelun
expect no text "Selected Month/Year"
expect text "Mar 2027"

tap "Mar 2027"
wait 100
tap "Today"
wait 300
settle
expect scene pelun
expect layout
expect text "Jan 2026"
