# The e-mail pop-up over the calendar: a refused address, then the address
# in capitals with the automatic backup switched on.
wait 3100
expect scene pelun
wait 4000
settle
expect text "Newsletter"
# The switch starts off beside a label that says what it does.
expect object "switch off"
expect text "Back up automatically"
type "ANN@EXAMPLE"
tap "OK"
expect alert "This eMail address is not valid."
alert 1
expect text "Newsletter"
tap 384 231
type ".ORG"
shot scenario-screens/backup_email_popup.png
tap 639 327
wait 50
expect object "switch on"
tap "OK"
wait 50
settle
wait 300
expect no text "Newsletter"
expect scene pelun
