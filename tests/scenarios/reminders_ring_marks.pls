# The ring days on the calendar and in the reminders, from the ring schedule
# of the prepared diary (see the .prepare.sql file). The calendar marks the
# insertion days (the 1st and the 29th of January) and the removal day (the
# 22nd); the reminder settings offer the ring reminder while the schedule is
# on, and switching it on plans the ring reminders (the companion,
# reminders_ring_marks.sh, checks them after a restart).
#
# Cells of the theme-50 calendar (Monday first): the columns' centres lie at
# x 54, 164, 274, 384, 494, 604, 714, the rows' centres at y 153, 243, 333,
# 423, 513; a ring mark sits in the lower right of its cell, 30 right of
# and 33 below the centre. The reminder list's ring row is the fourth shown (after the
# pill, period and ovulation rows), its switch at 688 726.
wait 3100
settle
expect scene pelun
expect object "mark ring" at 414 186
expect object "mark ring" at 414 456
expect object "mark ring" at 414 546
expect no object "mark ring" at 524 456
expect no object "mark ring" at 304 456
shot scenario-screens/reminders_ring_marks.png
tap 297 39
wait 600
settle
expect scene derir-notification
expect text "Ring (Ring in/Ring out)"
tap 688 726
wait 100
expect image "switch_on.png" at 688 726
tap 60 40
wait 600
settle
expect scene pelun
