# options: --lang ar
# The main road on a device set to Arabic (ar): the welcome screen, the
# first-start help, the calendar asking for the last period start, the day
# screen of 6 January and, after "Start Period" there, the calendar's
# info-bar lines, all in the device language.
# Arabic shows Arabic-Indic digits from the first calendar on (the first-start
# defaults must not drop the language number), mirrors the rows of the day
# screen and puts the dash of the info-bar lines at the start of the text,
# on the right where a right-to-left line begins.
# The shots land in the working folder; run the script again with
# --device ipad for the tablet.
# The first-start screens and the month chooser keep the flat theme's
# button colours: white labels (confirmButtonText, the list text colour) on
# the confirm button's cyan.
allow contrast "restore choice"
allow contrast "new user choice"
allow contrast "ok label"
allow contrast "chooser today"
allow contrast "chooser choose"
# The location pop-up over the calendar keeps the colours it is drawn in:
# its title and notice in the page colour on the header's cyan, its button
# label in the cyan on the page.
allow contrast "location title"
allow contrast "location notice"
allow contrast "location button label"
wait 3100
expect scene pelun-welcome
expect layout
expect text "مرحبًا"
tap "أنا جديدة في Pelun X،"
wait 600
expect scene pelun-firststart
expect layout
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
expect layout
expect text "يناير ٢٠٢٦"
expect text "المسي اليوم"
expect no text "Touch the day"
shot scenario-screens/lang_ar_calendar.png
expect layout
tap 162 247
wait 300
settle
expect scene pelun-chday
expect layout
expect text "٦ يناير ٢٠٢٦"
expect text "بداية الدورة"
expect no text "Start Period"
shot scenario-screens/lang_ar_day.png
expect layout
tap "بداية الدورة"
wait 300
settle
expect scene pelun
expect text "- الدورة القادمة بعد ١٩ يومًا"
expect text "- الإباضة القادمة بعد ٥ أيام"
expect text "- اليوم هو اليوم ١٠ من هذه الدورة"
shot scenario-screens/lang_ar_status.png
expect layout
