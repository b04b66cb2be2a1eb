# The ring schedule, opened from the settings hub's ring row, for a user
# without ring keys (see the .prepare.sql file). Its year wheel offers the
# years up to next year; switched on, the schedule stores today as its
# insertion day at once, so that the ring days do not move from day to day,
# although the back key then leaves without storing the wheels. Back on the
# calendar today carries the ring mark. The database check finds the stored
# keys; the companion (reminders_ring_screen.sh) finds the ring reminders
# planned after a restart.
#
# The settings button of the theme-50 calendar is at 712 698; the switch
# of the theme-50 ring screen is at 688 165.
wait 3100
settle
expect scene pelun
tap 712 698
wait 600
settle
expect scene pelun-prefs
drag 384 800 384 400 1000
wait 1500
tap "Contraceptive Ring"
wait 600
settle
expect scene pelun-nuvaring
expect text "2026"
expect text "2027"
expect text "21"
expect image "switch_off.png" at 688 165
shot scenario-screens/reminders_ring_screen.png
tap 688 165
wait 100
expect image "switch_on.png" at 688 165
key back
wait 600
settle
expect scene pelun-prefs
key back
wait 600
settle
expect scene pelun
# Today (Thursday the 15th, in the third row) is the insertion day and
# carries the ring mark; the removal day, 21 days on, is in February.
expect object "mark ring" at 414 366
expect no object "mark ring" at 414 456
expect no object "mark ring" at 414 546
shot scenario-screens/reminders_ring_screen_marks.png
