# The nutrition page through a news link of the calendar's info bar: a
# web view of the app server's redirect page 18 under the server's button
# text; its back key returns to the calendar. The companion opens the
# community web site, the subscriber blog (with its unsubscribe button)
# and the partner e-mail the same way.
wait 3100
expect scene pelun
wait 3500
tap "Open pelun-nutrition"
wait 600
settle
expect scene pelun-nutrition
expect text "Nutrition"
expect text "Redirect page 18."
key back
wait 300
settle
expect scene pelun
expect no text "Redirect page 18."
