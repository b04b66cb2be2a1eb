# profiles: android iphone ipad
# diary: layout.diary.sql theme2.diary.sql
# The day screen and editors of layout_editors.pls in the classic theme 2,
# on every device profile: the day screen with its shadowed category
# headers, the intercourse list, and the cervix, mucus and bleeding-strength
# editors (whose swipe hint fits the screen on the tall phones). The
# prepared diary is layout.diary.sql with theme2.diary.sql's; a long press on
# 12 January opens its day. Not on the iPhone 8: there the classic day
# list stops before its last rows (cervix, pregnancy), which stay below
# the banner.
wait 3100
settle
press 50 315 400
wait 300
settle
expect scene pelun-chday
shot scenario-screens/layout_editors_classic_day.png
expect layout

# The intercourse list near the top, and the editor of an entry its "+" adds.
tap "(-) Intimate"
wait 300
settle
expect scene pelun-multisex
shot scenario-screens/layout_editors_classic_multisex.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday

# The rows further down come up when the list is pushed up; the day screen
# keeps its place in the list when an editor returns to it.
drag 400 800 400 300 600
wait 1500
settle
drag 400 800 400 300 600
wait 1500
settle
drag 400 800 400 300 600
wait 1500
settle
tap "Cervix"
wait 300
settle
expect scene pelun-cervix
shot scenario-screens/layout_editors_classic_cervix.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Cervical Mucus"
wait 300
settle
expect scene pelun-mucus
shot scenario-screens/layout_editors_classic_mucus.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
tap "Bleeding Strength"
wait 300
settle
expect scene pelun-bflow
shot scenario-screens/layout_editors_classic_bflow.png
expect layout
tap 60 75
wait 300
settle
expect scene pelun-chday
