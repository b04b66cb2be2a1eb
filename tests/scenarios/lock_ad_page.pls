# The server's full-screen ad page under the lock: with a passcode stored,
# the news leads to the first older calendar, which opens the ad page (the
# cached ad configuration makes an interstitial of that kind due); after a
# minute away the lock screen comes with nothing of the page over it, and
# the passcode unlocks as always. The companion (lock_ad_page.sh) prepares
# the diary, the ad configuration and the server with the news and the page.
# profiles: android iphone
wait 3100
settle
expect scene pelun-getpassword
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
tap "Meet the older calendar"
wait 300
settle
expect scene pelunv1
wait 3000
settle
expect scene pelun-adphp-full
expect text "Page"
suspend
wait 61000
resume
wait 300
settle
expect scene pelun-getpassword
expect no text "Page"
shot scenario-screens/lock_ad_page.png
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
