# The app ends while the reminder time picker is open, after it was opened
# and closed twice: the picker's wheels and their entries go with the app
# (in the sanitizer build a leak fails the run). The diary is the one of
# reminders_kinds.pls; the time row of the pill reminder is at 384 216, the
# picker's OK button at 384 747.
# diary: reminders_kinds.prepare.sql
wait 3100
settle
expect scene pelun
tap 297 39
wait 600
settle
expect scene derir-notification
tap 688 146
wait 100
tap 384 216
wait 300
drag 250 470 250 364 3000
wait 1500
tap 384 747
wait 600
tap 384 216
wait 300
key back
wait 600
tap 384 216
wait 300
expect text "OK"
