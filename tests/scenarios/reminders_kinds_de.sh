# Companion of reminders_kinds_de.pls (read by run.sh): the same settings
# as reminders_kinds.pls, and the planned reminders in German.
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

check() {
  local out
  out="$(planned_notifications)" || return 1
  expect_planned "$out" \
    '2026-01-16 09:03:00 "Zeit für deine Pille"' \
    '2026-01-16 09:03:00 "Dein Eisprung beginnt in 3 Tagen. Du bist heute hoch fruchtbar"' \
    '2026-01-18 09:03:00 "Dein Eisprung beginnt morgen"' \
    '2026-01-29 09:03:00 "Deine Periode beginnt in 4 Tagen"' \
    '2026-02-02 09:03:00 "Deine Periode beginnt heute"' \
    '"Wir vermissen dich! Halte dein Tagebuch aktuell, um die besten Vorhersagen zu erhalten."' || return 1
  expect_not_planned "$out" '"Time to take your pill"' '2026-01-28 09:03:00 "Deine Periode beginnt in 5 Tagen"'
}
