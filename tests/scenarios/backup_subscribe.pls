# The subscription screen: an address it refuses, then the subscription
# with the automatic backup switched on; a success leads back to the
# calendar that opened the screen.
wait 3100
expect scene pelun
wait 2000
settle
expect text "Open pelun-subscribe"
tap 300 830
wait 600
expect scene pelun-subscribe
# The switch starts off, and its label says what it does, not that the
# backup is on.
expect object "switch off"
expect text "Back up automatically"
tap 384 364
type "Ann@Example"
tap "Confirm"
expect alert "This eMail address is not valid."
alert 1
tap 384 364
type ".org"
tap 614 474
wait 50
expect object "switch on"
shot scenario-screens/backup_subscribe.png
tap "Confirm"
wait 50
settle
wait 600
expect scene pelun
