# A period start set and taken back: the second tap on the same row of the
# day screen clears the flag, and the calendar again asks for a start and
# draws no predictions. The clock stands at 2026-01-15 10:00; the tap on the
# second row's Tuesday is 6 January. The database check
# (day_period_remove.check.sql) finds no day entry left.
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
tap "Start Period"
wait 300
settle
expect scene pelun
# With the consent given, the next calendar of this first start offers
# the location service; the back key closes the offer.
expect text "Allow Pelun X to Respond to Your Location"
key back
wait 300
expect text "- 19 days until next period"
expect object "period start" at 164 243
expect object "ovulation" at 164 423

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
expect text "Touch the day"
expect no object "period start"
expect no object "predicted period"
expect no object "fertile"
expect no object "ovulation"
