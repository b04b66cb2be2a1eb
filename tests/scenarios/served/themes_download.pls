# The theme gallery through the app itself, against a loopback server that
# plays the app's server (see tests/settings/themes_served_test.cpp). No
# screen opens the gallery; the calendar's news link "pelun:" followed by a
# scene name does. This run chooses a theme whose text is damaged: the user
# is told, and the theme and the wallpaper stay as they were.
wait 3100
settle
expect scene pelun
expect text "New themes in the gallery"
tap "New themes in the gallery"
wait 300
settle
expect scene pelun-themes-download
expect text "› Sunrise theme"
shot themes-gallery.png
tap "› Broken theme"
wait 50
settle
expect alert "Error while Theme Download"
alert 1
wait 300
settle
expect scene pelun
shot themes-gallery-failed.png
