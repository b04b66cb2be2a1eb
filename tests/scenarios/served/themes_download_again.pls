# The theme gallery once more (see themes_download.pls): this time a whole
# theme, which becomes the individual theme with its wallpaper and is shown
# on the calendar.
wait 3100
settle
expect scene pelun
tap "New themes in the gallery"
wait 300
settle
expect scene pelun-themes-download
tap "› Sunrise theme"
wait 50
settle
wait 300
settle
expect scene pelun
expect image "Images/dphoto-wallpaper.jpg"
shot themes-gallery-individual.png
