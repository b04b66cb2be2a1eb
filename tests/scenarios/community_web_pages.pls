# The FAQ from the settings hub against the loopback server: the web
# pop-up shows the app server's redirect page 5 under the title plate; the
# back arrow returns to the hub and takes the page along. The companion
# runs the feedback page, the Facebook page and the about slides with the
# home page.
wait 3100
settle
expect scene pelun
tap 713 697
wait 300
settle
expect scene pelun-prefs
drag 384 800 384 400 1000
wait 1500
drag 384 800 384 400 1000
wait 1500
drag 384 800 384 400 1000
wait 1500
drag 384 800 384 400 1000
wait 1500
tap "FAQ"
wait 300
settle
expect scene pelun-faq
expect text "Frequently asked questions"
expect text "Redirect page 5."
shot scenario-screens/community_faq.png
tap 60 40
wait 300
settle
expect scene pelun-prefs
expect no text "Frequently asked questions"
