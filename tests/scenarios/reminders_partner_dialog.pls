# The in-app reminder dialog of the partner service (see
# reminders_partner_dialog.sh): leaving the reminder settings hands the pill
# reminder of 10:05 to the service (see the .prepare.sql file), which shows
# it at that time as a phone notification and, the app being in front, as
# the dialog over the calendar. "Snooze" closes it and asks the service to
# remind later; the user then taps the first action button of the
# service's notification, "I took the pill" (the companion starts the app
# with it).
wait 3100
settle
expect scene pelun
tap 297 39
wait 600
settle
expect scene derir-notification
tap 60 40
wait 600
settle
expect scene pelun
wait 300000
expect text "Time to take your pill!"
expect text "I took the pill"
shot scenario-screens/reminders_partner_dialog.png
tap "Snooze"
wait 400
expect no text "Time to take your pill!"
print notifications
tap notification 1 action 1
