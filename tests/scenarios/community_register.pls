# A registration on the sign-in screen, reached through a news link of the
# calendar: register mode, the four fields, Submit. The community consent
# was given before. The account client shows the registration pop-up over
# the calendar; "No" closes it. The companion checks what the community
# server got and what the app stored.
wait 3100
expect scene pelun
wait 3500
tap "Open pelun-login"
wait 600
expect scene pelun-login
expect text "Sign in"
tap "Register"
wait 100
expect text "Submit"
shot scenario-screens/community_register_form.png
tap 384 210
type "New@example.org"
tap 384 340
type "Newbie"
tap 384 470
type "Secret123"
tap 384 600
type "Secret123"
tap "Submit"
settle
wait 600
expect scene pelun
expect text "Please check your eMail."
# The offer asks; the backup is not on until the user says yes.
expect text "Back up automatically"
shot scenario-screens/community_register_popup.png
tap "No"
wait 300
expect no text "Please check your eMail."
expect scene pelun
