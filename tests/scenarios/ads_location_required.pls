# The location-permission pop-up whose "Enable Now" meets a refusal in the
# system's dialog (the owner's answer in ads_location_required.sh): the
# location error brings the second variant, "Location is Required", at once.
# On Android without a settings page of the reminder service it has the one
# button "OK", which counts as accepted.
wait 3100
expect scene pelun-welcome
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 600
tap "OK"
wait 600
settle
expect scene pelun
wait 3300
expect text "Allow Pelun X to Respond to Your Location"
tap "ENABLE NOW"
wait 100
expect text "Location is Required"
expect text "TRUSTED PARTNERS"
expect no text "LATER"
expect no text "GO TO SETTINGS"
tap "OK"
wait 600
expect no text "Location is Required"
expect scene pelun
