# Companion of stats_history.pls (read by run.sh): the mail that the list
# wrote, read with Python's e-mail parser.
check() {
  local got
  got="$(python3 "$(dirname "${BASH_SOURCE[0]}")/stats_mails.py" "$docs")" || return 1
  diff -u --label expected --label "the outbox" - <(printf '%s\n' "$got") <<'MAIL' || return 1
subject: My Pelun X history list
to: 
body:
2026-01-13 Mood: Great (80 %)
2026-01-12 Weight: 140.5 lb
2026-01-12 Temperature  97.70 F
2026-01-12 Intimate
2026-01-09 Period ended
2026-01-05 Period started
2025-12-12 Period ended
2025-12-08 Period started
--
MAIL
}
