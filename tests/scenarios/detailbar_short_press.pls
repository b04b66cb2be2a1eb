# In short-press mode ("!spb!" "1" in the prepared diary, see the .prepare.sql file
# of the same name) a short press on a day shows the day's details in the
# detail bar over the info bar, a tap on the bar closes it, and a press
# longer than 200 ms opens the day screen. The 12th of January 2026 is the
# Monday of the third row.
wait 3100
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "I agree"
wait 300
press 50 335 100
wait 100
expect scene pelun
expect text "Long walk"
expect text "Acne**, "
expect text "Intimate"
expect text "Great"
expect text "97.70 F"
expect text "140.5 lb"
expect text "Sticky"
shot scenario-screens/detailbar_short_press.png
tap 650 800
wait 100
expect scene pelun
expect no text "Long walk"
# A day without entries and without predictions shows nothing.
press 490 560 100
wait 100
expect no text "Long walk"
expect scene pelun
press 50 335 400
wait 300
settle
expect scene pelun-chday
expect text "12 Jan 2026"
