# The test-ads mode: the user's name switches it on at start, so the
# settings show the row "testads"; its screen edits the test ad string,
# which starts from the older default form. Typing adds to it and the
# button stores it (the database check of the same name reads it back).
wait 3100
settle
expect scene pelun
tap 713 697
wait 300
settle
expect scene pelun-prefs
drag 384 800 384 300 1000
wait 1500
drag 384 800 384 300 1000
wait 1500
drag 384 800 384 300 1000
wait 1500
drag 384 800 384 300 1000
wait 1500
tap "testads"
wait 300
settle
expect scene pelun-settestadstring
expect text "set ad test string"
expect text "adstring (0*90*10*2880*0*1*aa*bb)"
expect text "hh: adid interstitial"
type "*7"
shot scenario-screens/settings_test_ads.png
tap "set test ad string"
wait 300
settle
expect scene pelun-prefs
