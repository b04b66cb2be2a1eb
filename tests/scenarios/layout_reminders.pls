# profiles: android iphone iphone8 ipad
# languages: en de ru ar ja
# diary: layout.diary.sql
# The reminder settings as they open from the calendar's reminders button,
# once the ad banner has come: every row of the list, down to the footer
# (and the badge row on the phones and tablets that show a badge), stands
# above the banner and inside the screen without scrolling.
wait 3100
settle
expect scene pelun
wait 3500
settle
tap object "derir icon"
wait 600
settle
expect scene derir-notification
expect object "footer"
shot scenario-screens/layout_reminders.png
expect layout
