# Companion of reminders_pregnancy.pls (read by run.sh): the planned alerts
# of the due date and the pregnancy day, and the badge updates at midnight
# that show the pregnancy week, after a restart.
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

check() {
  local out
  out="$(planned_notifications)" || return 1
  expect_planned "$out" \
    '2026-01-16 00:00:00 "" badge 7 sound ""' \
    '2026-01-16 07:00:00 "234 days left until your due date"' \
    '2026-01-16 07:00:00 "Today is day 47 of your pregnancy (6 weeks + 5 days)"' \
    '2026-01-19 00:00:00 "" badge 8 sound ""' \
    '2026-01-19 07:00:00 "231 days left until your due date"' || return 1
  # No period or ovulation reminder during a pregnancy.
  expect_not_planned "$out" '"Your period starts' '"Your ovulation starts'
}
