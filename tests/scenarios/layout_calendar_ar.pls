# options: --lang ar
# diary: layout.diary.sql
# profiles: android iphone iphone8 ipad
# The calendar of layout_calendar.pls read in Arabic (right to left, with
# Arabic-Indic digits and the long Arabic weekday names): the month view, the
# detail bar of the fullest day and the month chooser, on every profile.
allow contrast "chooser today"
allow contrast "chooser choose"
wait 3100
settle
expect scene pelun
shot scenario-screens/layout_calendar_ar.png
expect layout
press 50 360 100
wait 100
expect object "detail note"
shot scenario-screens/layout_calendar_ar_detail.png
expect layout
tap 650 800
wait 100
# The month title plate opens the chooser.
tap 128 70
wait 300
settle
expect object "chooser panel"
shot scenario-screens/layout_calendar_ar_chooser.png
expect layout
