# Companion of reminders_kinds.pls (read by run.sh): after the script the
# app starts again on the same documents folder, and the notifications it
# holds are the reminders planned when the settings were left.
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

check() {
  local out
  out="$(planned_notifications)" || return 1
  expect_planned "$out" \
    '2026-01-16 09:03:00 "Time to take your pill"' \
    '2026-01-16 09:03:00 "Your ovulation starts in 3 days. You are highly fertile today"' \
    '2026-01-18 09:03:00 "Your ovulation starts tomorrow"' \
    '2026-01-19 09:03:00 "Your ovulation starts today"' \
    '2026-01-29 09:03:00 "Your period starts in 4 days"' \
    '2026-02-01 09:03:00 "Your period starts tomorrow"' \
    '2026-02-02 09:03:00 "Your period starts today"' \
    '"We miss you! Keep your diary up to date to get the best predictions."' || return 1
  # Today's 09:03 has passed, and 4 days before the period are the first.
  expect_not_planned "$out" \
    '2026-01-15 09:03:00' \
    '2026-01-28 09:03:00 "Your period starts in 5 days"' \
    '07:00:00 "Time to take your pill"'
}
