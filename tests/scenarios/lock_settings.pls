# The lock on the settings hub, and the passcode changed and then cleared
# on the passcode settings. After a minute away from the hub the lock takes
# over and the unlock leads to the calendar. The passcode settings show the
# stored recovery address but never the passcode; a new passcode with the
# address is saved, and the next lock takes only the new one. Saving with
# the passcode field empty switches the lock off, and the next return finds
# the hub as it was left. The database check (lock_settings.check.sql) finds
# no passcode and the address kept. The companion (lock_settings.sh)
# prepares the diary and runs the script again on the other phone.
wait 3100
settle
expect scene pelun-getpassword
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
tap 713 706
wait 300
settle
expect scene pelun-prefs

suspend
wait 61000
resume
wait 300
settle
expect scene pelun-getpassword
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun

# A new passcode.
tap 713 706
wait 300
settle
expect scene pelun-prefs
drag 384 800 384 200 1000
wait 1500
drag 384 800 384 200 1000
wait 1500
expect text "*****"
tap "Password"
wait 300
settle
expect scene pelun-password
expect text "anna+lock@example.org"
expect no text "Kx7 q&Lm"
shot scenario-screens/lock_password_settings.png
type "2468x"
tap "Save Password"
wait 300
settle
expect scene pelun-prefs

suspend
wait 61000
resume
wait 300
settle
expect scene pelun-getpassword
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 100
expect alert "Wrong password"
alert 1
wait 100
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
key deleteBack
type "2468x"
tap "Login"
wait 300
settle
expect scene pelun

# The lock switched off.
tap 713 706
wait 300
settle
drag 384 800 384 200 1000
wait 1500
drag 384 800 384 200 1000
wait 1500
tap "Password"
wait 300
settle
expect scene pelun-password
tap "Save Password"
wait 300
expect alert "Enter a password to protect your diary."
alert 1
wait 300
settle
expect scene pelun-prefs
suspend
wait 61000
resume
wait 300
settle
expect scene pelun-prefs
