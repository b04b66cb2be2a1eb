# options: --device iphone8
# The introduction of the partner's intelligent reminders and the sign-up,
# in a build with the partner service live (see reminders_partner_signup.sh):
# the service does not know the user yet, so the calendar shows the
# introduction 2 s after its start-up pop-ups' turn; Continue leads to the
# sign-up, an empty number is refused, and with a number the service signs
# the user in and the reminder settings show the partner header. The
# database check finds no stored phone number.
#
# The sign-up's phone field shows its placeholder until a number is typed.
wait 3100
settle
wait 5600
settle
expect text "Meet the Intelligent Reminders"
expect text "Never miss reminders which are important to you!"
shot scenario-screens/reminders_partner_introduction.png
tap "Continue"
wait 600
settle
expect scene derir-introduction
shot scenario-screens/reminders_partner_signup.png
tap "Enable Intelligent Reminders"
wait 100
expect alert "No telephone number was entered"
alert 1
tap "+1-234-567-890"
type "+41 79 555 01 23"
tap "Enable Intelligent Reminders"
wait 600
settle
expect scene derir-notification
expect text "My Intelligent Reminders"
expect text "Disable Intelligent Reminders"
shot scenario-screens/reminders_partner_header.png
drag 384 800 384 200 1000
wait 500
expect text "Powered by"
expect image "derir_logo_small.png"
shot scenario-screens/reminders_partner_footer.png
