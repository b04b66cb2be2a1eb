# The cycle history reached from the calendar through the history list on a
# prepared diary (stats_cycle.prepare.sql): the summary, the running cycle
# and the completed cycles newest first, its own button rebuilding it, the
# mail of its text (read back by stats_cycle.sh) and the way back to the list.
wait 3100
settle
expect scene pelun
tap 494 678
wait 300
settle
expect scene pelun-stat-list
tap 640 834
wait 300
settle
expect scene pelun-stat-listcyclelength
expect text "Average cycle: 29 days"
expect text "Shortest: 29 days, longest: 30 days"
expect text "Current cycle: day 11"
expect text "  5. Jan 2026 - Today"
expect text "30 days"
expect text "  6. Dec 2025 -  5. Jan 2026"
expect text "  9. Oct 2025 -  7. Nov 2025"
shot scenario-screens/stats_cycle_history.png
tap 640 834
wait 300
settle
expect scene pelun-stat-listcyclelength
tap 708 40
wait 100
tap 130 834
wait 300
settle
expect scene pelun-stat-list
