# profiles: android iphone iphone8 ipad
# languages: en ar
# diary: layout.diary.sql layout_marks.diary.sql
# The calendar's temperature, weight and mucus texts on the flat look's
# fills (the period start, the period, its end and the ovulation day, see
# layout_marks.diary.sql) stand out from each fill, in Western and in
# Arabic-Indic digits.
wait 3100
settle
expect scene pelun
shot scenario-screens/layout_calendar_marks.png
expect layout
