# Companion of stats_cycle.pls (read by run.sh): the mail of the cycle
# history, read with Python's e-mail parser.
check() {
  local got
  got="$(python3 "$(dirname "${BASH_SOURCE[0]}")/stats_mails.py" "$docs")" || return 1
  diff -u --label expected --label "the outbox" - <(printf '%s\n' "$got") <<'MAIL' || return 1
subject: Cycles
to: 
body:
Average cycle: 29 days
Shortest: 29 days, longest: 30 days

2026-01-05Today is day 11 of the current cycle
2025-12-06 - 2026-01-05    30 days
2025-11-07 - 2025-12-06    29 days
2025-10-09 - 2025-11-07    29 days
--
MAIL
}
