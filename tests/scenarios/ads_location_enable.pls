# The location-permission pop-up on a first start outside the EU: the ad
# request at 2000 ms asks for it, and the calendar shows it 250 ms after its
# decision. "Enable Now" grants the permission (the device's owner agrees,
# ads_location_enable.sh) and the pop-up does not come back at the next start.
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
expect text "TRUSTED PARTNERS"
expect no text "LATER"
tap "ENABLE NOW"
wait 600
expect no text "Allow Pelun X to Respond to Your Location"
expect scene pelun
