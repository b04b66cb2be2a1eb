# options: --device iphone8
# The reminder settings during a pregnancy (see the .prepare.sql file), on a
# phone that shows an app badge: the due-date and pregnancy-week rows stand
# in the places of the period and ovulation rows; the user switches both on
# and chooses the pregnancy week as the badge with the badge picker. The
# companion checks the planned alerts and badge updates after a restart.
#
# Rows of the theme-50 list from y 104: the pill row (196 high), the
# due-date row (120, its switch at 688 342), the pregnancy-week row (120,
# its switch at 688 462) and the badge row with its label at 384 632. The
# badge picker's wheel has its centre line at y 474, one entry every 53.
wait 3100
settle
expect scene pelun
tap 297 39
wait 600
settle
expect scene derir-notification
expect no text "Period Reminder"
expect text "Days until Due Date"
expect text "Pregnancy Week"
tap 688 342
tap 688 462
wait 100
expect image "switch_on.png" at 688 342
expect image "switch_on.png" at 688 462
expect text "None"
tap 384 632
wait 300
drag 384 474 384 368 3000
wait 1500
shot scenario-screens/reminders_pregnancy_badge.png
tap 384 747
wait 400
expect text "Pregnancy Week"
shot scenario-screens/reminders_pregnancy.png
tap 60 40
wait 600
settle
expect scene pelun
