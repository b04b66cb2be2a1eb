# profiles: android iphone iphone8 ipad
# diary: layout.diary.sql
# The day screen and its editors read as a person reads them, on every
# device profile: the day screen of the fullest day of the prepared diary
# (layout.diary.sql; a long press on 12 January opens it), the
# temperature, weight, note and intercourse editors, the mood and symptoms
# editors below them in the list, and the day screen of a future day.
# The temperature and weight editors show their value in the flat theme's
# slider value colour (cyan on white), as the theme's roles have it.
allow contrast "value"
# The intercourse list's add control is a "+" in the back control's light
# brown.
allow contrast "add"
wait 3100
settle
press 50 360 400
wait 300
settle
expect scene pelun-chday
shot scenario-screens/layout_day.png
expect layout

tap "Basal Temperature"
wait 300
settle
expect scene pelun-temp
shot scenario-screens/layout_day_temp.png
expect layout
# The back control: the title box at the top left.
tap 60 75
wait 300
settle

tap "Note"
wait 300
settle
expect scene pelun-note
shot scenario-screens/layout_day_note.png
expect layout
tap 60 75
wait 300
settle

tap "(-) Intimate"
wait 300
settle
expect scene pelun-multisex
shot scenario-screens/layout_day_multisex.png
expect layout
tap 60 75
wait 300
settle

# The rows further down come up when the list is pushed up.
drag 400 800 400 300 600
wait 1500
settle
tap "Weight"
wait 300
settle
expect scene pelun-weight
shot scenario-screens/layout_day_weight.png
expect layout
tap 60 75
wait 300
settle

drag 400 800 400 300 600
wait 1500
settle
tap "Mood"
wait 300
settle
expect scene pelun-mood
shot scenario-screens/layout_day_mood.png
expect layout
tap 60 75
wait 300
settle
drag 400 800 400 300 600
wait 1500
settle
tap "Symptoms"
wait 300
settle
expect scene pelun-symptoms
shot scenario-screens/layout_day_symptoms.png
expect layout
tap 60 75
wait 300
settle

# A future day: the hint under its one row.
tap "Next"
wait 300
settle
tap "Next"
wait 300
settle
tap "Next"
wait 300
settle
tap "Next"
wait 300
settle
expect scene pelun-chday
shot scenario-screens/layout_day_future.png
expect layout
