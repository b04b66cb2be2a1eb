# A photo for a day: a first start, a tap on Tuesday 6 January, the photo row
# of the day screen, the library button; Android asks for the storage
# permission first, then the library hands back a picture. The screen shows
# it, the day's file is in the documents folder, and the trash control
# deletes it again.
#
# The picture is drawn at build time into the build folder
# (scenarios/dayphoto.jpg), and the tests run this script from there.
wait 3100
expect scene pelun-welcome
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 600
tap "OK"
wait 600
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "I agree"
wait 300
tap 162 247
wait 300
settle
expect scene pelun-chday
expect text "6 Jan 2026"
tap "Photo"
wait 300
settle
expect scene pelun-photo
expect text "Photos are not part of the backup."
expect no file "Images/dphoto-2026-01-06.jpg"

# The library button: the explanation comes first, and the system's request
# grants the permission.
tap 384 410
expect alert "Storage Access"
alert 1
wait 100
photo scenarios/dayphoto.jpg
wait 200
settle
expect scene pelun-photo
expect file "Images/dphoto-2026-01-06.jpg"
shot scenario-screens/day_photo-shown.png

# Back on the day screen the photo row is filled; the photo is still there
# when the screen is opened again.
tap 60 40
wait 300
settle
expect scene pelun-chday
shot scenario-screens/day_photo-dayscreen.png
tap "Photo"
wait 300
settle
expect scene pelun-photo
expect file "Images/dphoto-2026-01-06.jpg"

# The trash control deletes it without a question, and the choice is back.
tap 708 40
wait 300
settle
expect scene pelun-photo
expect no file "Images/dphoto-2026-01-06.jpg"
shot scenario-screens/day_photo-deleted.png

# A second photo: the permission is held now, so the library opens at once.
tap 384 410
photo scenarios/dayphoto.jpg
wait 300
settle
expect file "Images/dphoto-2026-01-06.jpg"
