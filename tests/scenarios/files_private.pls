# A session that writes the user's files: a day photo, the mail of the
# history list, the temperature chart mailed as a picture, a wallpaper for
# the individual theme and the e-mail backup. files_private.sh starts the
# app under the usual umask 022 in a documents folder that the app makes
# itself, and walks both of the app's folders afterwards: every file and
# folder is the user's alone.
#
# The picture of the library is drawn at build time into the build folder
# (scenarios/dayphoto.jpg), and the tests run this script from there.
wait 3100
settle
expect scene pelun

# A photo for Tuesday 6 January.
tap 162 247
wait 300
settle
expect scene pelun-chday
tap "Photo"
wait 300
settle
expect scene pelun-photo
tap 384 410
expect alert "Storage Access"
alert 1
wait 100
photo scenarios/dayphoto.jpg
wait 200
settle
expect file "Images/dphoto-2026-01-06.jpg"
tap 60 40
wait 300
settle
expect scene pelun-chday
key back
wait 300
settle
expect scene pelun

# The history list's mail.
tap 494 678
wait 300
settle
expect scene pelun-stat-list
tap 708 40
wait 100
key back
wait 300
settle
expect scene pelun

# The temperature chart, mailed as a picture.
tap 604 678
wait 300
settle
expect scene pelun-stat-temp
tap 708 50
wait 100
key back
wait 300
settle
expect scene pelun

# A wallpaper for the individual theme.
tap 710 697
wait 800
settle
expect scene pelun-prefs
drag 384 850 384 150 3000
wait 1500
drag 384 850 384 150 3000
wait 1500
tap "Themes"
wait 300
settle
expect scene pelun-themes
tap 723 761
wait 300
settle
expect scene pelun-colorparts
tap "Wallpaper Photo"
wait 100
photo scenarios/dayphoto.jpg
wait 300
settle
expect file "Images/dphoto-wallpaper.jpg"
tap 60 40
wait 300
settle
expect scene pelun-themes
tap 60 40
wait 300
settle
expect scene pelun-prefs

# The e-mail backup: the whole diary in a mail.
drag 384 400 384 700 1000
wait 1500
tap "Other Backups"
wait 800
settle
expect scene pelun-backup-others
tap "eMail Backup"
wait 300
settle
print mails
