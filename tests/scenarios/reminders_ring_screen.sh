# Companion of reminders_ring_screen.pls (read by run.sh): the calendar's
# news link opens the ring schedule by its scene name (no screen of this
# build leads there yet).
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

prepare() {
  start_news_server "Ring schedule" "pelun:pelun-nuvaring"
}
