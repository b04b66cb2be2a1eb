# The individual theme made by hand: on the theme list the edit icon of the
# individual theme opens its colour parts; a photo of the library becomes
# the wallpaper; the month title takes red from the colour wheel and a
# lower alpha from the slider; the day cells take white from the grey
# wheel, which selects the white day cells. The eye shows the calendar in
# the individual theme until the next touch, and Pelun White comes back.
# Then the individual theme is chosen on the list: the calendar shows it
# with its wallpaper. The diary comes from themes_colours.prepare.sql.
#
# The picture of the library is drawn at build time into the build folder
# (scenarios/dayphoto.jpg), and the tests run this script from there. On
# the picker of this phone the wheel is a circle from x 84 to 684 and y 405 to 805,
# and the slider's track runs from x 254 to 664 at y 360.
wait 3100
settle
expect scene pelun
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
expect scene pelun-themes
tap 648 761
wait 300
settle
expect scene pelun-colorparts
expect text "Wallpaper Photo"
shot scenario-screens/themes_colours-parts.png

tap "Wallpaper Photo"
wait 100
photo scenarios/dayphoto.jpg
wait 300
settle
expect scene pelun-colorparts
expect file "Images/dphoto-wallpaper.jpg"
expect image "Images/dphoto-wallpaper.jpg"
shot scenario-screens/themes_colours-wallpaper.png

# The month title: red from the wheel's right edge, then the slider at
# three quarters.
tap "Month"
wait 300
settle
expect scene pelun-colorpicker
expect text "Month"
expect text "Alpha: "
tap 662 605
tap 562 360
wait 100
shot scenario-screens/themes_colours-picker.png
key back
wait 300
settle
expect scene pelun-colorparts

# The day cells: white from the grey wheel.
drag 384 800 384 500 600
wait 1500
settle
tap "Alpha Days"
wait 300
settle
expect scene pelun-colorpicker
tap 662 605
wait 100
shot scenario-screens/themes_colours-greys.png

# The eye: the calendar in the individual theme, until the next touch.
tap 700 40
wait 300
settle
expect scene pelun
expect object "preview eye"
expect image "Images/dphoto-wallpaper.jpg"
expect image "bg_days_w.png"
shot scenario-screens/themes_colours-preview.png
tap 300 500
wait 300
settle
expect scene pelun-colorpicker
key back
wait 300
settle
expect scene pelun-colorparts
tap 60 40
wait 300
settle
expect scene pelun-themes

# The individual theme chosen: the calendar shows it with the wallpaper.
tap 300 761
wait 300
settle
expect scene pelun
expect image "Images/dphoto-wallpaper.jpg"
shot scenario-screens/themes_colours-calendar.png
