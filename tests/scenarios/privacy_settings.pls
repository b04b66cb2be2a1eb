# The privacy settings, from the last row of the settings hub: the request
# for the data held and the request for its deletion become mails for the
# user to send, and the screen stays; the withdrawal asks first, and its
# OK withdraws every consent and leads to the calendar, which asks for the
# consent to the processing of data again. The companion
# (privacy_settings.sh) offers both requests and checks the mails.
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
drag 384 800 384 100 600
wait 1500
drag 384 800 384 100 600
wait 1500
drag 384 800 384 100 600
wait 1500
drag 384 800 384 100 600
wait 1500
tap "Privacy Settings"
wait 300
settle
expect scene pelun-privacy-settings
shot scenario-screens/privacy_settings.png
tap "Request my data"
wait 100
tap "Delete my data"
wait 100
expect scene pelun-privacy-settings
tap "Revoke Consent"
wait 100
expect alert "Revoke Consent"
alert 1
wait 100
expect scene pelun-privacy-settings
tap "Revoke Consent"
wait 100
alert 2
wait 300
settle
expect scene pelun
expect text "Terms of Service"
expect text "I have read the Terms of Service."
