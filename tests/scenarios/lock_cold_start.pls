# A cold start with a passcode set shows the lock screen in place of the
# calendar; nothing of the diary is on screen. A wrong passcode (the right
# one in another letter case) brings an alert and the lock stays; the right
# one, with its space and "&", leads to the calendar. The companion
# (lock_cold_start.sh) prepares the diary, runs the script again on the
# other phone and searches the documents folder and the output for the
# passcode.
wait 3100
settle
expect scene pelun-getpassword
expect text "Password"
expect text "Login"
expect no text "Jan 2026"
expect no text "- Today is day 11 in this cycle"
shot scenario-screens/lock_screen.png
wait 600
type "kx7 q&lm"
tap "Login"
wait 100
expect alert "Wrong password"
alert 1
wait 100
expect scene pelun-getpassword
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
expect text "Jan 2026"
expect text "- Today is day 11 in this cycle"
