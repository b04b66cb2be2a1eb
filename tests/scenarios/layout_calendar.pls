# profiles: android iphone iphone8 ipad
# diary: layout.diary.sql
# The calendar of a full diary read as a person reads it, on every device
# profile: every visible text inside the screen, clear of the other texts,
# of the ad banner and of what is drawn above it, and readable on what lies
# behind it. The prepared diary (layout.diary.sql) fills the
# cells of the third row; 12 January is its Monday.
# The chooser's buttons keep the colours of the flat theme's roles: the
# list text colour (white) on the confirm button's cyan.
allow contrast "chooser today"
allow contrast "chooser choose"
wait 3100
settle
expect scene pelun
shot scenario-screens/layout_calendar.png
expect layout
# The detail bar of the fullest day.
press 50 360 100
wait 100
expect object "detail note"
shot scenario-screens/layout_calendar_detail.png
expect layout
tap 650 800
wait 100
# The month and year chooser.
tap "Jan 2026"
wait 300
settle
expect text "Selected Month/Year"
shot scenario-screens/layout_calendar_chooser.png
expect layout
