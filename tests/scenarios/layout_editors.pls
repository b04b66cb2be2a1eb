# profiles: android iphone iphone8 ipad
# diary: layout.diary.sql
# The day screen's editors that layout_day.pls does not visit, read as a
# person reads them on every device profile: the day screen's title bar
# with its previous-day and next-day controls, the cervix, mucus and
# bleeding-strength editors, the intercourse list and its entry editor, the
# mood editor and the symptoms list with its rename label. The scripts
# layout_editors_de.pls and layout_editors_ar.pls walk the same way in
# German (long words) and Arabic (right to left). The prepared diary is
# layout.diary.sql's; a long press on 12 January opens its day.
# Colours the theme's roles fix: the editors' values in the slider value
# colour (cyan on white), the intercourse list's "+" in the back control's
# light brown, and the chosen cervix findings in the toggle's white on cyan.
allow contrast "value"
allow contrast "add"
allow contrast "cervix choice"
wait 3100
settle
press 50 360 400
wait 300
settle
expect scene pelun-chday
shot scenario-screens/layout_editors_day.png
expect layout

# The intercourse list near the top, and the editor of an entry its "+" adds.
tap "(-) Intimate"
wait 300
settle
expect scene pelun-multisex
shot scenario-screens/layout_editors_multisex.png
expect layout
tap "+"
wait 300
settle
expect scene pelun-multisex-edit
shot scenario-screens/layout_editors_multisex_edit.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-multisex
tap 60 75
wait 300
settle
expect scene pelun-chday

# The rows further down come up when the list is pushed up; the day screen
# keeps its place in the list when an editor returns to it.
drag 400 800 400 300 600
wait 1500
settle
tap "Cervix"
wait 300
settle
expect scene pelun-cervix
shot scenario-screens/layout_editors_cervix.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Cervical Mucus"
wait 300
settle
expect scene pelun-mucus
shot scenario-screens/layout_editors_mucus.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Bleeding Strength"
wait 300
settle
expect scene pelun-bflow
shot scenario-screens/layout_editors_bflow.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Symptoms"
wait 300
settle
expect scene pelun-symptoms
shot scenario-screens/layout_editors_symptoms.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Mood"
wait 300
settle
expect scene pelun-mood
shot scenario-screens/layout_editors_mood.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
