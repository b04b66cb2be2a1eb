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
expect layout
expect text "Mar 2027"
expect no text "Selected Month/Year"

tap "Mar 2027"
wait 100
tap "Today"
wait 300
settle
expect scene pelun
expect layout
expect text "Jan 2026"
