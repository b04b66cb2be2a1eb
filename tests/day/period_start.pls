# The day screen of 10 January 2026, opened from the calendar: a tap on
# "Start Period" stores the flag and returns to the calendar at once; back on
# the day screen the row offers to remove it, and a tap on "End Period"
# replaces the start by an end.
expect scene pelun-chday
expect text "10 January 2026"
expect text "Start Period"
tap "Start Period"
wait 600
expect scene pelun
