# The temperature chart opened by the calendar's chart button on a prepared
# diary (stats_charts.prepare.sql) in the flat look: its days, bands and
# hint, a drag into the past that paints older days, the mail of the chart
# as a picture; then the weight chart, its mail, and its add button, whose
# weight editor returns to the chart. stats_charts.sh reads both mails back.
wait 3100
settle
expect scene pelun
tap 604 678
wait 300
settle
expect scene pelun-stat-temp
expect text "Temperature Chart"
expect text "January 2026"
expect text "97.30"
expect text "98.5 F"
expect object "period start band"
expect object "fertile band"
expect no object "add"
shot scenario-screens/stats_temperature.png
tap 708 50
wait 100
# Drags to the right paint the older days as they come near, up to two
# days before the earliest temperature: the middle of November.
drag 100 400 740 400 300
wait 100
drag 100 400 740 400 300
wait 100
drag 100 400 740 400 300
wait 100
expect text "November 2025"
shot scenario-screens/stats_temperature_past.png
# To the weight chart.
tap 530 820
wait 300
settle
expect scene pelun-stat-weight
expect text "Weight Chart"
expect text "140.6"
expect no object "fertile band"
expect object "add"
shot scenario-screens/stats_weight.png
tap 708 50
wait 100
tap 708 718
wait 300
settle
expect scene pelun-weight
key back
wait 300
settle
expect scene pelun-stat-weight
