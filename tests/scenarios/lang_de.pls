# options: --lang de-DE
# The main road on a device set to German (de-DE): the welcome screen, the
# first-start help, the calendar asking for the last period start, the day
# screen of 6 January and, after "Start Period" there, the calendar's
# info-bar lines, all in the device language.
# The day screen writes the date with a full stop after the day number.
# The shots land in the working folder; run the script again with
# --device ipad for the tablet.
wait 3100
expect scene pelun-welcome
expect text "Willkommen"
tap "Ich bin neu bei Pelun X"
wait 600
expect scene pelun-firststart
tap "OK"
wait 600
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "Ich stimme zu"
wait 300
expect text "Jan 2026"
expect text "Tippe auf den Tag, an dem"
expect no text "Touch the day"
shot scenario-screens/lang_de_calendar.png
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "6. Jan 2026"
expect text "Periodenbeginn"
expect no text "Start Period"
shot scenario-screens/lang_de_day.png
tap "Periodenbeginn"
wait 300
settle
expect scene pelun
expect text "- 19 Tage bis zur nächsten Periode"
expect text "- 5 Tage bis zum nächsten Eisprung"
expect text "- Heute ist Tag 10 in diesem Zyklus"
shot scenario-screens/lang_de_status.png
