# options: --lang ar
# diary: layout.diary.sql theme2.diary.sql
# profiles: android iphone iphone8 ipad
# The classic calendar of layout_calendar_classic.pls in Arabic: the
# fullest cell and the detail bar of that day, whose taller Arabic labels
# keep their rows apart.
wait 3100
settle
expect scene pelun
shot scenario-screens/layout_calendar_classic_ar.png
expect layout
press 50 315 100
wait 100
expect object "detail mucus"
shot scenario-screens/layout_calendar_classic_ar_detail.png
expect layout
