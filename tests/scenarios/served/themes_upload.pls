# The theme upload through the app itself, against a loopback server that
# plays the app's server; tests/settings/themes_served_test.cpp prepares the
# diary (the first start over, theme 3 in use, the user named so that the
# upload row shows, a colour of her own and a wallpaper), starts that server
# and runs this script (the plain scenario runner, whose server is a closed
# port, leaves this folder out).
wait 3100
settle
expect scene pelun
tap 713 678
wait 300
settle
expect scene pelun-prefs
drag 384 800 384 300 600
wait 1500
settle
drag 384 800 384 300 600
wait 1500
settle
tap "Themes"
wait 300
settle
expect scene pelun-themes
drag 384 800 384 300 600
wait 1500
settle
shot themes-upload-list.png
tap "Upload Theme"
wait 300
settle
expect scene pelun-themes-upload
expect text "Share your individual theme with everyone."
shot themes-upload-form.png

# The form's link hands the individual theme to the calendar, which draws
# itself in it without the diary, captures the screen and opens the theme
# list again; the list puts theme 3 back and sends the theme and its two
# pictures. The first picture that arrives brings the server's message.
tap "› Upload my theme"
wait 50
settle
wait 500
settle
expect scene pelun-themes
expect alert "Themes"
shot themes-upload-sent.png
alert 1
wait 300
expect no file "Images/screenshot.jpg"
expect file "Images/dphoto-wallpaper.jpg"
