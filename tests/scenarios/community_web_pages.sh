# Companion of community_web_pages.pls (read by run.sh): the web page
# scenes that the settings hub opens, one run each after the first; the
# loopback server serves the redirect pages and the Facebook page.
. "$(dirname "${BASH_SOURCE[0]}")/community_common.sh"

prepare() {
  prepare_diary || return 1
  set_pref '!th!' 50 1 || return 1
  start_community
}

# hub_page DRAGS ROW SCENE PAGE_TEXT: from the calendar to the settings
# hub, scrolled down DRAGS times, the row ROW opens SCENE showing
# PAGE_TEXT; the back key returns to the hub.
hub_page() {
  local drags=""
  for _ in $(seq "$1"); do drags+=$'drag 384 800 384 400 1000\nwait 1500\n'; done
  run_app - <<SCRIPT
wait 3100
settle
expect scene pelun
tap 713 697
wait 300
settle
expect scene pelun-prefs
${drags}tap "$2"
wait 300
settle
expect scene $3
expect text "$4"
key back
wait 300
settle
expect scene pelun-prefs
SCRIPT
}

check() {
  echo "the feedback page"
  hub_page 4 "Feedback" pelun-feedback "Redirect page 3." || return 1
  echo "the Facebook page"
  hub_page 5 "Like us" pelun-facebook "Pelun X on Facebook" || return 1
  echo "the about slides, the home page and back to the slides"
  run_app - <<'SCRIPT'
wait 3100
settle
tap 713 697
wait 300
settle
drag 384 800 384 400 1000
wait 1500
drag 384 800 384 400 1000
wait 1500
drag 384 800 384 400 1000
wait 1500
drag 384 800 384 400 1000
wait 1500
tap "About"
wait 300
settle
expect scene pelun-about
expect text "Pelun X Version 3.312"
drag 600 500 300 500 150
wait 600
expect text "Your diary for the menstrual cycle."
tap "Visit us"
wait 300
settle
expect scene pelun-homepage
expect text "Pelun home page"
# The home page's back key leads to the slides, its menu key to the hub.
key back
wait 300
settle
expect scene pelun-about
expect text "Pelun X Version 3.312"
tap "Visit us"
wait 300
settle
key menu
wait 300
settle
expect scene pelun-prefs
SCRIPT
}
