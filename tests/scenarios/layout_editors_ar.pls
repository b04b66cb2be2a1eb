# options: --lang ar
# diary: layout.diary.sql
# profiles: android iphone iphone8 ipad
# The walk of layout_editors.pls in Arabic: the mirrored rows, the rename
# label over the mirrored icon column, Arabic-Indic digits.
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
shot scenario-screens/layout_editors_ar_day.png
expect layout

# The intercourse list near the top, and the editor of an entry its "+" adds.
tap "(-) علاقة حميمة"
wait 300
settle
expect scene pelun-multisex
shot scenario-screens/layout_editors_ar_multisex.png
expect layout
tap "+"
wait 300
settle
expect scene pelun-multisex-edit
shot scenario-screens/layout_editors_ar_multisex_edit.png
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
tap "عنق الرحم"
wait 300
settle
expect scene pelun-cervix
shot scenario-screens/layout_editors_ar_cervix.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "مخاط عنق الرحم"
wait 300
settle
expect scene pelun-mucus
shot scenario-screens/layout_editors_ar_mucus.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "شدة النزيف"
wait 300
settle
expect scene pelun-bflow
shot scenario-screens/layout_editors_ar_bflow.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "الأعراض"
wait 300
settle
expect scene pelun-symptoms
shot scenario-screens/layout_editors_ar_symptoms.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "المزاج"
wait 300
settle
expect scene pelun-mood
shot scenario-screens/layout_editors_ar_mood.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
