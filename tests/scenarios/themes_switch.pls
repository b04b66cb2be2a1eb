# Every theme family in turn, chosen on the theme list: the modern theme,
# Pelun White, Pelun Black, the sunrise, the wooden desk, the individual
# theme, a transparent and a plain theme. After each choice the calendar
# shows the month in the new theme; the settings and the day screen follow
# it too. The diary comes from themes_switch.prepare.sql.
#
# The settings button sits at 713 698 in the modern theme and at 713 678 in
# the classic ones; a tap on the settings' title bar scrolls the list to its
# top, so that the same drags always bring the themes row into view.
wait 3100
settle
expect scene pelun
shot scenario-screens/themes_switch-50-calendar.png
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
shot scenario-screens/themes_switch-50-settings.png
tap "Themes"
wait 300
settle
expect scene pelun-themes
shot scenario-screens/themes_switch-50-list.png

# Pelun White.
tap "Pelun White"
wait 300
settle
expect scene pelun
shot scenario-screens/themes_switch-16-calendar.png
tap 384 310
wait 300
settle
expect scene pelun-chday
shot scenario-screens/themes_switch-16-day.png
key back
wait 300
settle
expect scene pelun
tap 713 678
wait 300
settle
expect scene pelun-prefs
shot scenario-screens/themes_switch-16-settings.png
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
shot scenario-screens/themes_switch-16-list.png

# Pelun Black.
tap "Pelun Black"
wait 300
settle
expect scene pelun
shot scenario-screens/themes_switch-17-calendar.png
tap 384 310
wait 300
settle
expect scene pelun-chday
shot scenario-screens/themes_switch-17-day.png
key back
wait 300
settle
tap 713 678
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

# The sunrise.
tap "Pelun Sunrise"
wait 300
settle
expect scene pelun
shot scenario-screens/themes_switch-19-calendar.png
tap 713 678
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

# The wooden desk.
tap "Wooden Desk"
wait 300
settle
expect scene pelun
shot scenario-screens/themes_switch-14-calendar.png
tap 713 678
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

# The individual theme with its start colours, without a wallpaper.
tap 300 761
wait 300
settle
expect scene pelun
shot scenario-screens/themes_switch-18-calendar.png
tap 384 310
wait 300
settle
expect scene pelun-chday
shot scenario-screens/themes_switch-18-day.png
key back
wait 300
settle
tap 713 678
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

# A transparent theme: the sub-list, then Blue; the next list is the main
# list again, with the transparent row marked.
drag 384 800 384 300 600
wait 1500
settle
tap "Transparent Themes"
wait 300
settle
expect scene pelun-themes
shot scenario-screens/themes_switch-transparent-list.png
tap "Blue"
wait 300
settle
expect scene pelun
shot scenario-screens/themes_switch-2-calendar.png
tap 713 678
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
expect text "Basic"
drag 384 800 384 300 600
wait 1500
settle
shot scenario-screens/themes_switch-2-list.png

# A plain theme.
tap "Plain Themes"
wait 300
settle
tap "Plain Pink"
wait 300
settle
expect scene pelun
shot scenario-screens/themes_switch-11-calendar.png
tap 384 310
wait 300
settle
expect scene pelun-chday
shot scenario-screens/themes_switch-11-day.png
