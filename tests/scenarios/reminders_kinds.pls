# The reminder settings on a prepared diary (see the .prepare.sql file):
# from the calendar's reminders button the user switches on the daily pill,
# the period and the ovulation reminders, takes the days before the period
# down to 4 and sets the reminder time to 09:03 with the time picker; the
# back arrow plans the reminders. The companion (reminders_kinds.sh) starts
# the app again and checks the planned notifications, their texts and
# times; the database check finds the stored settings.
#
# The reminder list of the theme-50 phone starts at y 104: the pill row
# (196 high) has its switch at 688 146 and its time at 384 216; the period
# row its switch at 688 342 and its minus at 234 412; the ovulation row its
# switch at 688 534. The time picker's wheels have their centre lines at
# y 470 (hours at x 250, minutes at x 520), one entry every 53 units; its
# OK button is at 384 747.
wait 3100
settle
expect scene pelun
tap 297 39
wait 600
settle
expect scene derir-notification
expect image "switch_off.png" at 688 146
tap 688 146
tap 688 342
tap 688 534
wait 100
expect image "switch_on.png" at 688 146
expect image "switch_on.png" at 688 342
expect image "switch_on.png" at 688 534
tap 234 412
wait 100
expect text "4"
tap 384 216
wait 300
shot scenario-screens/reminders_kinds_time.png
drag 250 470 250 364 3000
wait 1500
drag 520 470 520 311 3000
wait 1500
tap 384 747
wait 400
expect text "09"
expect text "03"
shot scenario-screens/reminders_kinds.png
tap 60 40
wait 600
settle
expect scene pelun
