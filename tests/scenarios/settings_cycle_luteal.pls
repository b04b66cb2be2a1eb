# A cycle of 32 days and a luteal phase of 10 days, set on their screens of
# the settings; back on the calendar the predictions follow them. The clock
# stands at 2026-01-15 10:00 and the period began on 6 January (see the
# .prepare.sql file of the same name). With one period start there is no
# average yet, so the entered 32 days count: the next period is due on
# 7 February, ovulation (10 days + 1 before it) on 27 January and the five
# fertile days are 22 to 26 January.
#
# Cells of the classic calendar (Monday first): the columns' centres lie at
# x 54, 164, 274, 384, 494, 604, 714, the rows' centres at y 126, 218, 310,
# 402, 494; a predicted period is a bar in the lowest part of a cell.
wait 3100
settle
expect scene pelun
expect text "- 5 days until next ovulation"
tap 713 678
wait 300
settle
expect scene pelun-prefs
drag 384 800 384 400 1000
wait 1500
tap "Cycle Length"
wait 300
settle
expect scene pelun-cyclelength
expect text "28 Days"
# Four taps in the upper band: 32 days.
tap 384 300
tap 384 300
tap 384 300
tap 384 300
expect text "32 Days"
shot scenario-screens/settings_cycle_luteal_cycle.png
key back
wait 300
settle
expect scene pelun-prefs
expect text "32 days   automatic"
tap "Luteal Length"
wait 300
settle
expect scene pelun-luthial
expect text "Half of the cycle"
# From the half cycle (shown 3, then 4) up to 10 days: seven taps.
tap 384 300
expect text "Half of the cycle"
tap 384 300
expect text "5 Days"
tap 384 300
tap 384 300
tap 384 300
tap 384 300
tap 384 300
expect text "10 Days"
shot scenario-screens/settings_cycle_luteal_luteal.png
key back
wait 300
settle
expect scene pelun-prefs
expect text "10 days"
key back
wait 300
settle
expect scene pelun

expect text "- 23 days until next period"
expect text "- 12 days until next ovulation"
expect text "- Today is day 10 in this cycle"
# The rest of this period as predicted, up to 10 January.
expect object "period start" at 164 218
expect object "predicted period" at 274 254
expect object "predicted period" at 604 254
expect no object "predicted period" at 714 254
# The fertile days 22 to 26 January and ovulation on the 27th; the 20th,
# the ovulation day of a 28-day cycle, is an ordinary day now.
expect no object "ovulation" at 164 402
expect no object "fertile" at 164 402
expect no object "fertile" at 274 402
expect object "fertile" at 384 402
expect object "fertile" at 714 402
expect object "fertile" at 54 494
expect object "ovulation" at 164 494
expect no object "fertile" at 274 494
shot scenario-screens/settings_cycle_luteal_january.png

# February: the next period from Saturday the 7th.
drag 600 500 300 500 60
wait 1500
expect text "Feb 2026"
expect no object "predicted period" at 494 250
expect object "predicted period" at 604 250
expect object "predicted period" at 714 254
shot scenario-screens/settings_cycle_luteal_february.png
