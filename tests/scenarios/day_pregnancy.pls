# A pregnancy recorded from its start to its end. The clock stands at
# 2026-01-15 10:00 and the calendar starts on Monday: 6 January is the
# second row's Tuesday (x 164, y 243), 12 January the third row's Monday
# (x 54, y 333). "Start Pregnancy" sits at the end of the day screen's
# list, so the list is scrolled up first. Inside the pregnancy the day
# screen puts the pregnancy row first and offers "End Pregnancy"; the
# calendar marks the start and the end, draws no fertile days and no
# ovulation, and its info bar counts the pregnancy days. The database check
# (day_pregnancy.check.sql) finds the start and the end. The marks sit in the
# upper middle of a cell, 27 units above its centre.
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
drag 400 900 400 200 300
wait 1500
tap "Start Pregnancy"
wait 300
settle
expect scene pelun
# With the consent given, the next calendar of this first start offers
# the location service; the back key closes the offer.
expect text "Allow Pelun X to Respond to Your Location"
key back
wait 300
expect object "mark pregstart" at 164 216
expect no object "fertile"
expect no object "ovulation"
expect no object "predicted period"
expect text "- Today is day 10 (1 weeks+2) of your pregnancy"
expect text "- Predicted due date: 13. October 2026"

# The start day shows the start as recorded and lists the pregnancy first.
# Within 30 s of a row tap the day screen comes back at the kept list
# position, so the script waits that long first.
wait 31000
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "(-) Start Pregnancy"
# The subtitle is shortened to the row's width.
expect text "- Today is day 1 (0 weeks+0) of your ..."
key back
wait 300
settle

# A later day inside the pregnancy ends it.
tap 52 337
wait 300
settle
expect scene pelun-chday
expect text "12 Jan 2026"
expect text "End Pregnancy"
expect text "- Today is day 7 (0 weeks+6) of your ..."
tap "End Pregnancy"
wait 300
settle
expect scene pelun
expect object "mark pregstart" at 164 216
expect object "mark pregend" at 54 306
expect no text "- Today is day 10 (1 weeks+2) of your pregnancy"
expect text "Touch the day"

# The end day offers to take the end back.
tap 52 337
wait 300
settle
expect scene pelun-chday
drag 400 900 400 200 300
wait 1500
expect text "(-) End Pregnancy"
key back
wait 300
settle
expect scene pelun
