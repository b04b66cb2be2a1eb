# The older list-based reminder screens edit the same settings as the
# reminder settings: opened through a news link (see the companion
# reminders_older.sh), the kinds screen switches on the period and the pill
# reminders, the days-before screen stores 7 from its wheel and the time
# screen stores the time as two-digit hour and minute. The database check
# finds the stored keys.
#
# The kind rows stand from y 90, 100 high: "Days until Period" at 140,
# "Days until Ovulation" at 240, "Take Daily Pill" at 340 (an Android phone
# has no badge button). The days-before wheel has its centre line at y 375,
# one entry every 50. The back button of every screen is at 60 40.
wait 3100
settle
wait 500
settle
tap 160 833
wait 1200
settle
expect scene pelun-notification-type
expect image "notification_icon_90_off.png" at 70 140
tap "Days until Period"
wait 300
settle
expect scene pelun-notification-type
expect image "notification_icon_90.png" at 70 140
tap "Take Daily Pill"
wait 300
settle
expect image "notification_icon_90.png" at 70 340
expect no text "App icon badge: No reminders"
shot scenario-screens/reminders_older.png
tap "5 days before"
wait 300
settle
expect scene pelun-notification-setdays
drag 384 375 384 275 1500
wait 500
tap 60 40
wait 300
settle
expect scene pelun-notification-type
expect text "7 days before"
tap "at 7:00"
wait 300
settle
expect scene pelun-notification-settime
tap 60 40
wait 300
settle
expect scene pelun-notification-type
expect text "at 07:00"
