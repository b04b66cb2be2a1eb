# The main road of the diary: a first start, "new user", the calendar, a tap
# on a day, "Start Period" on the day screen, and back on the calendar the
# info bar counts from the new period and the cells show the predictions.
# The clock stands at 2026-01-15 10:00, so the tap on the second row's
# Tuesday is 6 January; with the default cycle of 28 days and period of 5
# days the period is expected until 10 January, the fertile days are 15 to
# 19 January, ovulation is on 20 January and the next period is due on
# 3 February. The database check (day_main_road.check.sql) finds the !sp! row.
#
# Cells of the theme-50 calendar (Monday first): the columns' centres lie at
# x 54, 164, 274, 384, 494, 604, 714, the rows' centres at y 153, 243, 333,
# 423, 513; the predicted-period bar fills the lowest quarter of a cell.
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
expect text "Touch the day"
expect no object "ovulation"
expect no object "fertile"
expect no object "predicted period"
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
expect text "- 19 days until next period"
expect text "- 5 days until next ovulation"
expect text "- Today is day 10 in this cycle"

# The recorded start, the rest of the expected period as bars, the fertile
# days and ovulation.
expect object "period start" at 164 243
expect no object "predicted period" at 164 280
expect object "predicted period" at 274 280
expect object "predicted period" at 604 280
expect no object "predicted period" at 714 280
expect no object "fertile" at 274 333
expect object "fertile" at 384 333
expect object "fertile" at 714 333
expect object "fertile" at 54 423
expect no object "fertile" at 164 423
expect object "ovulation" at 164 423
expect no object "ovulation" at 274 423
expect no object "fertile" at 274 423

# February: the next period from Tuesday 3 February, fertile days from
# 12 to 16 and ovulation on Tuesday 17 February.
# The strip glides to the new page frame by frame, which takes about a
# second.
drag 600 500 300 500 60
wait 1500
expect text "Feb 2026"
expect object "predicted period" at 164 280
expect object "predicted period" at 604 280
expect no object "predicted period" at 714 280
expect object "fertile" at 384 333
expect object "fertile" at 54 423
expect object "ovulation" at 164 423
drag 300 500 600 500 60
wait 1500
expect text "Jan 2026"

# The same day again shows the start as recorded; the back control leaves
# it so.
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "Period started"
expect text "(-) Start Period"
key back
wait 300
settle
expect scene pelun
expect object "period start" at 164 243
