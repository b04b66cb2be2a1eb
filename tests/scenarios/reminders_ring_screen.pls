# The ring schedule, opened through a news link of the calendar (see the
# companion reminders_ring_screen.sh), for a user without ring keys (see
# the .prepare.sql file). Its year wheel offers the years up to next year;
# switched on, the schedule stores today as its insertion day at once, so
# that the ring days do not move from day to day, although the back key
# then leaves without storing the wheels. The database check finds the
# stored keys.
#
# The news text starts at x 60 in the info bar, at y 833; the switch of the
# theme-50 ring screen is at 688 165.
wait 3100
settle
wait 500
settle
tap 160 833
wait 1200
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
