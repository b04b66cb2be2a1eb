# The server's information page comes once per version. The companion
# (ads_info_page.sh) names version 1 in the cached server configuration and
# marks the consent as accepted before this first start; after it, it starts
# the app again with the same version (nothing comes), with version 2 (the
# page comes again) and with version 3 shown the module's second way, in an
# embedded web view.
wait 3100
expect scene pelun-welcome
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 600
tap "OK"
wait 600
settle
expect scene pelun
# The calendar's first build decides 3000 ms later while the page is due.
expect no text "What's new in Pelun X"
wait 3000
expect text "What's new in Pelun X"
expect text "News page, version 1."
# A touch on the dimmed overlay closes the page.
tap 200 50
wait 300
expect no text "What's new in Pelun X"
expect scene pelun
