# Companion of reminders_ring_screen.pls (read by run.sh): the ring
# reminders follow the schedule switched on, from today as its insertion
# day, once the app has planned again (a new start).
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

check() {
  local out
  out="$(planned_notifications)" || return 1
  expect_planned "$out" \
    '2026-02-05 07:00:00 "Time to remove your ring"' \
    '2026-02-12 07:00:00 "Time to insert your new ring"'
}
