# options: --lang zh-Hans
# The main road on a device set to simplified Chinese (zh-Hans): the welcome screen, the
# first-start help, the calendar asking for the last period start, the day
# screen of 6 January and, after "Start Period" there, the calendar's
# info-bar lines, all in the device language.
# A Chinese device without a country gets the simplified table.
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
expect text "欢迎"
tap "我是 Pelun X 新用户，"
wait 600
expect scene pelun-firststart
expect layout
tap "确定"
wait 600
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "我同意"
wait 300
expect layout
expect text "一月 2026"
expect text "点击上次经期"
expect no text "Touch the day"
shot scenario-screens/lang_zh_calendar.png
expect layout
tap 162 247
wait 300
settle
expect scene pelun-chday
expect layout
expect text "6. 一月 2026"
expect text "经期开始"
expect no text "Start Period"
shot scenario-screens/lang_zh_day.png
expect layout
tap "经期开始"
wait 300
settle
expect scene pelun
expect text "- 距下次经期还有 19 天"
expect text "- 距下次排卵还有 5 天"
expect text "- 今天是本周期第 10 天"
shot scenario-screens/lang_zh_status.png
expect layout
