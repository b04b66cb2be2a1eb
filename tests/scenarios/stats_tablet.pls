# options: --device ipad --lang ar
# diary: stats_charts.prepare.sql stats_tablet.notes.sql
# Every statistics screen on a tablet in Arabic and the flat look, on the
# diary of stats_charts.prepare.sql and stats_tablet.notes.sql: the history
# list, its filter and time
# range, the cycle history and both charts, opened from the calendar's
# buttons, each leaving as its back control says.
wait 3100
settle
expect scene pelun
tap 493 698
wait 300
settle
expect scene pelun-stat-list
expect text "Long walk by the lake"
shot scenario-screens/stats_tablet_list.png
tap 130 834
wait 300
settle
expect scene pelun-stat-list-select
shot scenario-screens/stats_tablet_filter.png
tap 100 50
wait 300
settle
expect scene pelun-stat-list
tap 384 834
wait 300
settle
expect scene pelun-stat-list-time
shot scenario-screens/stats_tablet_time_range.png
tap 100 50
wait 300
settle
expect scene pelun-stat-list
tap 640 834
wait 300
settle
expect scene pelun-stat-listcyclelength
shot scenario-screens/stats_tablet_cycle_history.png
tap 100 50
wait 300
settle
expect scene pelun
tap 603 698
wait 300
settle
expect scene pelun-stat-temp
shot scenario-screens/stats_tablet_temperature.png
tap 530 820
wait 300
settle
expect scene pelun-stat-weight
shot scenario-screens/stats_tablet_weight.png
tap 100 50
wait 300
settle
expect scene pelun
