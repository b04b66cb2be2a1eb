# options: --lang ar
# The main road on a device set to Arabic (ar): the welcome screen, the
# first-start help, the calendar asking for the last period start, the day
# screen of 6 January and, after "Start Period" there, the calendar's
# info-bar lines, all in the device language.
# Arabic shows Arabic-Indic digits from the first calendar on (the first-start
# defaults must not drop the language number), mirrors the rows of the day
# screen and puts the dash of the info-bar lines at the end of the text.
# The shots land in the working folder; run the script again with
# --device ipad for the tablet.
wait 3100
expect scene pelun-welcome
expect text "مرحباً"
tap "أنا جديدة في Pelun X،"
wait 600
expect scene pelun-firststart
tap "موافق"
wait 600
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "أوافق"
wait 300
expect text "يناير ٢٠٢٦"
expect text "المسي اليوم"
expect no text "Touch the day"
shot scenario-screens/lang_ar_calendar.png
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "٦ يناير ٢٠٢٦"
expect text "بداية الدورة"
expect no text "Start Period"
shot scenario-screens/lang_ar_day.png
tap "بداية الدورة"
wait 300
settle
expect scene pelun
expect text "عدد الأيام حتى الدورة القادمة: ١٩ -"
expect text "عدد الأيام حتى الإباضة القادمة: ٥ -"
expect text "اليوم هو اليوم ١٠ من هذه الدورة -"
shot scenario-screens/lang_ar_status.png
