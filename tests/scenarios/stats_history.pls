# The history list opened by the calendar's history button on a prepared
# diary (stats_history.prepare.sql): its rows in words and units, a note
# search, the filter hiding the notes, the time range kept by its back
# button, the mail of the list (its body is read back by stats_history.sh),
# the order turned round, and a row opening its day.
wait 3100
settle
expect scene pelun
tap 494 678
wait 300
settle
expect scene pelun-stat-list
expect text "14. Jan 2026"
expect text "Headache in the evening"
expect text "Intimate x2"
expect text "Temperature  97.70 F"
expect text "Weight: 140.5 lb"
expect text "Mood: Great (80 %)"
shot scenario-screens/stats_history.png
# A search of the notes lists the matching notes only, for this showing.
tap 384 163
type "WALK\n"
wait 300
settle
expect scene pelun-stat-list
expect text "Long walk by the lake"
expect no text "Headache in the evening"
expect no text "Period started"
# The filter: the third row hides the notes; back to the list.
tap 130 834
wait 300
settle
expect scene pelun-stat-list-select
expect text "Note"
tap 400 351
wait 100
shot scenario-screens/stats_filter.png
tap 60 40
wait 300
settle
expect scene pelun-stat-list
expect no text "Headache in the evening"
expect no text "Long walk by the lake"
expect text "Period started"
# The time range: its back button stores the span it opened on.
tap 384 834
wait 300
settle
expect scene pelun-stat-list-time
expect text "Start Date"
expect text "End Date"
shot scenario-screens/stats_time_range.png
tap 60 40
wait 300
settle
expect scene pelun-stat-list
expect text "  8. Dec 2025"
# The mail of the list as it stands.
tap 708 40
wait 100
# Oldest first, then a row opens its day.
tap 608 40
wait 300
settle
expect scene pelun-stat-list
expect text "  8. Dec 2025"
tap 400 251
wait 300
settle
expect scene pelun-chday
expect text "8 December 2025"
