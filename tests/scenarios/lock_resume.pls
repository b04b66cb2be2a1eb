# The lock on a return to the app from the calendar: after half a minute
# away the calendar stays; after a minute away the lock screen takes over,
# and the right passcode leads back to the calendar. The companion
# (lock_resume.sh) prepares the diary with a passcode and runs the script
# again on the other phone.
wait 3100
settle
expect scene pelun-getpassword
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun

suspend
wait 30000
resume
wait 300
settle
expect scene pelun

suspend
wait 60000
resume
wait 300
settle
expect scene pelun-getpassword
expect no text "Jan 2026"
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
expect text "Jan 2026"
