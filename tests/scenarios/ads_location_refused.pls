# The location-permission pop-up closed with its close button: the answer is
# "refused", the permission stays as it was, and the pop-up keeps its
# doubled wait before it may come again.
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
# The close button at the header's top right.
tap 690 186
wait 100
expect no text "Allow Pelun X to Respond to Your Location"
expect scene pelun
