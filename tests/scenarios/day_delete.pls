# The trash control of the day screen deletes the day's entries after a
# question; the intercourse entries of the day stay. The clock stands at
# 2026-01-15 10:00; the tap on the second row's Tuesday (x 164, y 243) is
# 6 January. The day gets a period start, the pill and an intercourse entry
# with the comment "Evening"; the first mark of a cell sits at its bottom
# right (x 194, y 276), the next one left of it. "Cancel" keeps everything; "Confirm" takes the
# period start and the pill away, and the calendar still shows the entry.
# The database check (day_delete.check.sql) finds no day entry and the
# intercourse entry.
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
tap "Start Period"
wait 300
settle
expect scene pelun
# With the consent given, the next calendar of this first start offers
# the location service; the back key closes the offer.
expect text "Allow Pelun X to Respond to Your Location"
key back
wait 300
tap 162 247
wait 300
settle
tap "Took Pill"
wait 300
settle
expect scene pelun
expect object "mark pill" at 194 276
tap 162 247
wait 300
settle
tap "Intimate"
wait 300
settle
expect scene pelun-multisex-edit
type "Evening"
tap "Save"
wait 300
settle
expect scene pelun-multisex
expect text "Evening"
key back
wait 300
settle
expect scene pelun-chday
expect text "(-) Intimate"

# The trash control asks; "Cancel" changes nothing.
tap 708 40
wait 300
expect alert "Delete Day"
alert 1
wait 300
settle
expect scene pelun-chday
expect text "(-) Start Period"
expect text "(-) Took Pill"

tap 708 40
wait 300
expect alert "Delete Day"
alert 2
wait 300
settle
expect scene pelun
expect no object "period start"
expect no object "mark pill"
expect no object "ovulation"
expect object "mark heart" at 194 276
expect text "Touch the day"

tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "Start Period"
expect text "Took Pill"
expect text "(-) Intimate"
