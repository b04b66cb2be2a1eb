# Companion of reminders_older.pls (read by run.sh): the calendar's news
# link opens the older kinds screen by its scene name, as only a news link
# can.
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

prepare() {
  start_news_server "Older reminders" "pelun:pelun-notification-type"
}
