# A reminder that comes while the app runs, and one that starts it. The
# reminder settings plan the pill reminder of 10:05 today (see the
# .prepare.sql file); five minutes later the phone delivers it while the
# calendar is shown. The user taps it in the notification centre; the
# companion (reminders_fire.sh) starts the app again, which takes the
# notification from its launch arguments once, and checks what the phone
# holds.
wait 3100
settle
expect scene pelun
tap 297 39
wait 600
settle
expect scene derir-notification
expect text "10"
expect text "05"
tap 60 40
wait 600
settle
expect scene pelun
wait 300000
expect scene pelun
print notifications
tap notification 1
