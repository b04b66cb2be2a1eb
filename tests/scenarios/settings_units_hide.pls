# The weight unit switched to kilograms and the basal temperature hidden in
# the settings; the day screen follows both. Monday 12 January 2026 holds a
# weight of 140.5 pounds (see the .prepare.sql file of the same name); the
# theme-50 calendar has that day at x 54, y 333.
wait 3100
settle
expect scene pelun
tap 54 333
wait 300
settle
expect scene pelun-chday
expect text "Basal Temperature"
expect text "140.5 lb"
key back
wait 300
settle
expect scene pelun

# Units: the weight wheel one entry up, from pounds to kilograms; the back
# key stores it.
tap 713 697
wait 300
settle
expect scene pelun-prefs
drag 384 800 384 400 1000
wait 1500
drag 384 800 384 400 1000
wait 1500
tap "Measures"
wait 300
settle
expect scene pelun-measures
drag 384 720 384 680 2000
wait 1500
shot scenario-screens/settings_units_hide_measures.png
key back
wait 300
settle
expect scene pelun-prefs
expect text "Fahrenheit / Kilograms"

# The basal temperature hidden.
tap 600 50
wait 1500
tap "Show / Hide Features"
wait 300
settle
expect scene pelun-hidefeatures
expect alert "Reminders"
alert 1
wait 100
drag 384 800 384 400 1000
wait 1500
tap "Basal Temperature"
wait 100
shot scenario-screens/settings_units_hide_features.png
key back
wait 300
settle
expect scene pelun-prefs
key back
wait 300
settle
expect scene pelun

# The day screen without the temperature row, the weight in kilograms.
tap 54 333
wait 300
settle
expect scene pelun-chday
expect no text "Basal Temperature"
expect no text "140.5 lb"
expect text "Weight"
expect text "63.7 kg"
shot scenario-screens/settings_units_hide_day.png
