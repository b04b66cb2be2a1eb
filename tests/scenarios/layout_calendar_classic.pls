# profiles: android iphone iphone8 ipad
# diary: layout.diary.sql theme2.diary.sql
# The calendar of layout_calendar.pls in the classic theme 2, on every
# device profile: the fullest cell's marks keep clear of its temperature
# and weight texts, and the detail bar of that day keeps its first row
# (temperature, weight, mucus) on the screen and above the note.
wait 3100
settle
expect scene pelun
shot scenario-screens/layout_calendar_classic.png
expect layout
press 50 315 100
wait 100
expect object "detail mucus"
shot scenario-screens/layout_calendar_classic_detail.png
expect layout
