# options: --lang de
# diary: layout.diary.sql
# profiles: android iphone iphone8 ipad
# The walk of layout_editors.pls in German: long words such as "Zurück",
# "Geschlossen" and "Umbenennen" keep clear of their arrows and stay inside
# their cells and the screen.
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
shot scenario-screens/layout_editors_de_day.png
expect layout

# The intercourse list near the top, and the editor of an entry its "+" adds.
tap "(-) Intimität"
wait 300
settle
expect scene pelun-multisex
shot scenario-screens/layout_editors_de_multisex.png
expect layout
tap "+"
wait 300
settle
expect scene pelun-multisex-edit
shot scenario-screens/layout_editors_de_multisex_edit.png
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
tap "Muttermund"
wait 300
settle
expect scene pelun-cervix
shot scenario-screens/layout_editors_de_cervix.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Zervixschleim"
wait 300
settle
expect scene pelun-mucus
shot scenario-screens/layout_editors_de_mucus.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Blutungsstärke"
wait 300
settle
expect scene pelun-bflow
shot scenario-screens/layout_editors_de_bflow.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Symptome"
wait 300
settle
expect scene pelun-symptoms
shot scenario-screens/layout_editors_de_symptoms.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Stimmung"
wait 300
settle
expect scene pelun-mood
shot scenario-screens/layout_editors_de_mood.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
