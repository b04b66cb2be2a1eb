# A turn of the device in the very frame in which a screen opens: the tap
# on the settings gear, and on a day, is followed at once by a turn to
# landscape and back. Each screen is built again for the new size once its
# change has ended: it shows, its back control leads to the calendar, and
# the lock still comes after a minute away. The companion
# (lock_turn_while_opening.sh) prepares the diary with a passcode.
# profiles: android iphone ipad
wait 3100
settle
expect scene pelun-getpassword
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun

# The settings gear, turned to landscape in the same frame.
tap 713 706
rotate landscapeLeft
wait 300
settle
expect scene pelun-prefs
expect object "title block"
expect text "Settings"
shot scenario-screens/lock_turn_prefs.png
rotate portrait
wait 300
settle
expect scene pelun-prefs
expect text "Settings"
tap 60 90
wait 300
settle
expect scene pelun

# A day (6 January), turned the same way.
tap 164 270
rotate landscapeRight
wait 300
settle
expect scene pelun-chday
expect object "title block"
rotate portrait
wait 300
settle
expect scene pelun-chday
tap 60 90
wait 300
settle
expect scene pelun

# The settings hub once more, and a minute away from it: the lock.
tap 713 706
rotate landscapeLeft
wait 300
settle
expect scene pelun-prefs
suspend
wait 61000
resume
wait 300
settle
expect scene pelun-getpassword
expect no text "Settings"
