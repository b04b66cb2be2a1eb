# A period recorded from its start to its end. The clock stands at
# 2026-01-15 10:00 and the calendar starts on Monday: 6 January is the
# second row's Tuesday (x 164, y 243), 9 January its Friday (x 494) and
# 10 January its Saturday (x 604). After "Start Period" on the 6th the
# calendar expects the period until the 10th; "End Period" on the 9th makes
# the days between the recorded start and end period days and takes the
# expectation of the 10th away. A second "End Period" on the start day
# itself replaces the start: a day never holds both. The database check
# (day_period_end.check.sql) finds the two ends.
wait 3100
expect scene pelun-welcome
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 600
tap "OK"
wait 600
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "I agree"
wait 300
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "6 Jan 2026"
tap "Start Period"
wait 300
settle
expect scene pelun
# With the consent given, the next calendar of this first start offers
# the location service; the back key closes the offer.
expect text "Allow Pelun X to Respond to Your Location"
key back
wait 300
expect object "predicted period" at 494 280
expect object "predicted period" at 604 280

tap 494 247
wait 300
settle
expect scene pelun-chday
expect text "9 Jan 2026"
tap "End Period"
wait 300
settle
expect scene pelun
expect object "period start" at 164 243
expect object "period" at 274 243
expect object "period" at 384 243
expect no object "period" at 494 243
expect object "period end" at 494 243
expect no object "predicted period" at 274 280
expect no object "predicted period" at 604 280
expect no object "period" at 604 243
# The predictions still count from the start.
expect text "- 19 days until next period"
expect object "ovulation" at 164 423

# Back on the end day the row offers to remove the end.
tap 494 247
wait 300
settle
expect scene pelun-chday
expect text "Period ended"
expect text "(-) End Period"
expect text "Start Period"
key back
wait 300
settle
expect scene pelun
expect object "period end" at 494 243

# "End Period" on the start day: the start goes, the day holds an end.
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "Period started"
tap "End Period"
wait 300
settle
expect scene pelun
expect no object "period start"
expect object "period end" at 164 243
