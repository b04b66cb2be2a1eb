# options: --lang ar
# The theme screens in Arabic, whose layout is mirrored: the theme list with
# the modern theme marked, the colour parts and the colour picker, in the
# modern theme; then the same list in Pelun Black. The diary comes from
# themes_arabic.prepare.sql.
wait 3100
settle
expect scene pelun
tap 713 698
wait 300
settle
expect scene pelun-prefs
tap 500 40
wait 800
drag 384 800 384 300 600
wait 1500
drag 384 800 384 300 600
wait 1500
settle
tap "السمات"
wait 300
settle
expect scene pelun-themes
shot scenario-screens/themes_arabic-list-50.png
# The edit icon of the individual theme stands at the row's left end.
tap 45 761
wait 300
settle
expect scene pelun-colorparts
expect text "أجزاء الألوان"
shot scenario-screens/themes_arabic-parts-50.png
tap "الشهر"
wait 300
settle
expect scene pelun-colorpicker
shot scenario-screens/themes_arabic-picker-50.png
key back
wait 300
settle
expect scene pelun-colorparts
key back
wait 300
settle
expect scene pelun-themes
tap "Pelun أسود"
wait 300
settle
expect scene pelun
tap 713 678
wait 300
settle
expect scene pelun-prefs
tap 500 40
wait 800
drag 384 800 384 300 600
wait 1500
drag 384 800 384 300 600
wait 1500
settle
tap "السمات"
wait 300
settle
expect scene pelun-themes
shot scenario-screens/themes_arabic-list-17.png
tap 120 761
wait 300
settle
expect scene pelun-colorparts
shot scenario-screens/themes_arabic-parts-17.png
