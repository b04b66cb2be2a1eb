# Companion of lock_ad_page.pls (read by run.sh): the prepared diary with a
# passcode, an ad configuration in the cache whose interstitial (every
# minute, of the server's full-screen page) is due, and a small web server
# on the loopback address as the app's server, which answers the news that
# leads to the first older calendar and the ad page.
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/legacy_common.sh"

prepare() {
  prepare_lock_diary || return 1
  # The last interstitial was an hour ago.
  set_pref '!ri!' $(($(date -d "2026-01-15 10:00" +%s) - 3600)) || return 1
  printf '["5*90*0*1*9*0*0*0*0*0*0*0*10*3000*3000*20*80***0*7*14*0*0*15*15*1"]\n' >"$docs/netData.json"
  start_news_server || return 1
  serve_news 7 "Meet the older calendar" "pelun:pelunv1"
  printf '<html><head><title>Page</title></head><body><p>An offer.</p></body></html>\n' \
    >"$news_dir/!extras/redirectforpelun.php"
}

check() {
  no_passcode_in
}
