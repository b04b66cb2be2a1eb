# Companion of reminders_ring_marks.pls (read by run.sh): the ring
# reminders planned on the ring days, after a restart.
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

check() {
  local out
  out="$(planned_notifications)" || return 1
  expect_planned "$out" \
    '2026-01-22 07:00:00 "Time to remove your ring"' \
    '2026-01-29 07:00:00 "Time to insert your new ring"' \
    '2026-02-19 07:00:00 "Time to remove your ring"' \
    '2026-02-26 07:00:00 "Time to insert your new ring"' || return 1
  expect_not_planned "$out" '2026-01-23 07:00:00'
  expect_pref '!nf!' 3 1
}
