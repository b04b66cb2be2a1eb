# Companion of legacy_pelunv1.pls (read by run.sh): the news server and a
# second start, in which the news leads to the older calendar again and a
# long press on a day opens the day screen, whose back key returns to the
# live calendar.
. "$(dirname "${BASH_SOURCE[0]}")/legacy_common.sh"

prepare() {
  start_news_server || return 1
  serve_news 7 "Meet the older calendar" "pelun:pelunv1"
}

check() {
  serve_news 8 "The older calendar once more" "pelun:pelunv1"
  run_app - <<'SCRIPT'
wait 3100
settle
expect scene pelun
tap "The older calendar once more"
wait 300
settle
expect scene pelunv1
# The 12th of January 2026 is the Monday of the third row.
press 54 415 400
wait 300
settle
expect scene pelun-chday
key back
wait 300
settle
expect scene pelun
SCRIPT
  [ "$(pref '!libn!')" = "8" ] || { echo "the second news was not taken" >&2; return 1; }
}
