# options: --device ipad
# The theme screens on a tablet in a classic theme: the theme list with the
# transparent row marked, the transparent sub-list with Red marked, the
# colour parts and the colour picker; then the modern theme chosen from the
# list and its colour parts and picker. A tablet has no back key: the back
# arrows lead. The diary comes from themes_ipad.prepare.sql.
wait 3100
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
tap "Themes"
wait 300
settle
expect scene pelun-themes
shot scenario-screens/themes_ipad-list-3.png
drag 384 800 384 300 600
wait 1500
settle
tap "Transparent Themes"
wait 300
settle
expect text "Red"
shot scenario-screens/themes_ipad-transparent-3.png
# The sub-list's back arrow brings the main list.
tap 60 40
wait 300
settle
expect text "Basic"
tap 648 761
wait 300
settle
expect scene pelun-colorparts
tap "Wallpaper Photo"
wait 100
photo scenarios/dayphoto.jpg
wait 300
settle
shot scenario-screens/themes_ipad-parts-3.png
tap "Weekdays"
wait 300
settle
expect scene pelun-colorpicker
shot scenario-screens/themes_ipad-picker-3.png
tap 60 40
wait 300
settle
expect scene pelun-colorparts
tap 60 40
wait 300
settle
expect scene pelun-themes
tap "White 2018"
wait 300
settle
expect scene pelun
tap 713 698
wait 300
settle
tap 500 40
wait 800
drag 384 800 384 300 600
wait 1500
drag 384 800 384 300 600
wait 1500
settle
tap "Themes"
wait 300
settle
shot scenario-screens/themes_ipad-list-50.png
tap 720 761
wait 300
settle
expect scene pelun-colorparts
shot scenario-screens/themes_ipad-parts-50.png
tap "Infobar"
wait 300
settle
expect scene pelun-colorpicker
shot scenario-screens/themes_ipad-picker-50.png
