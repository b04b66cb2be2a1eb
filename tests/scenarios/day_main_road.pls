# The main road of the diary: a first start, "new user", the calendar, a tap
# on a day, "Start Period" on the day screen, and back on the calendar the
# info bar counts from the new period. The clock stands at 2026-01-15 10:00,
# so the tap on the second row's Tuesday is 6 January; with the default
# cycle of 28 days the next period is due on 3 February and ovulation on
# 20 January.
wait 3100
expect scene pelun-welcome
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 600
tap "OK"
wait 600
settle
expect scene pelun
expect text "Touch the day"
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "6 Jan 2026"
tap "Start Period"
wait 300
settle
expect scene pelun
expect text "- 19 days until next period"
expect text "- 5 days until next ovulation"
expect text "- Today is day 10 in this cycle"

# The same day again: the flag is cleared and the calendar asks for a start.
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "Period started"
tap "(-) Start Period"
wait 300
settle
expect scene pelun
expect no text "- 19 days until next period"
