# options: --lang ja
# The main road on a device set to Japanese (ja): the welcome screen, the
# first-start help, the calendar asking for the last period start, the day
# screen of 6 January and, after "Start Period" there, the calendar's
# info-bar lines, all in the device language.
# The device code "ja" selects the table the app labels "jp".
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
expect text "ようこそ"
tap "Pelun X は初めて、"
wait 600
expect scene pelun-firststart
expect layout
tap "OK"
wait 600
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "同意する"
wait 300
expect layout
expect text "1月 2026"
expect text "タップして"
expect no text "Touch the day"
shot scenario-screens/lang_ja_calendar.png
expect layout
tap 162 247
wait 300
settle
expect scene pelun-chday
expect layout
expect text "6. 1月 2026"
expect text "生理開始"
expect no text "Start Period"
shot scenario-screens/lang_ja_day.png
expect layout
tap "生理開始"
wait 300
settle
expect scene pelun
expect text "- 次の生理まであと19日"
expect text "- 次の排卵まであと5日"
expect text "- 今日はこの周期の10日目です"
shot scenario-screens/lang_ja_status.png
expect layout
