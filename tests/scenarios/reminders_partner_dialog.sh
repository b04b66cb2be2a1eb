# Companion of reminders_partner_dialog.pls (read by run.sh): a build with
# the partner reminder service live. After the script the tap on the first
# action of the service's pill reminder is the launch of the next start,
# which records the pill as taken; an intent with the same extras that did
# not come with the app's own notification records nothing.
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

prepare() {
  use_live_partner_layer
}

pill_taken() {
  sqlite3 "$docs/pelun.db" "SELECT COUNT(*) FROM data WHERE userid = '1' AND day = '2026-01-15' AND kind = '!tp!';"
}

check() {
  command -v python3 >/dev/null || { echo "the python3 program is needed" >&2; return 1; }
  [ "$(pill_taken)" = 0 ] || { echo "the snoozed reminder recorded the pill" >&2; return 1; }
  echo "wait 100" | run_app - >/dev/null 2>&1 || return 1
  [ "$(pill_taken)" = 1 ] || { echo "the pill action of the reminder recorded no pill" >&2; return 1; }

  echo "an intent with the pill extras from outside the app"
  sqlite3 "$docs/pelun.db" "DELETE FROM data WHERE kind = '!tp!';"
  python3 - "$docs/notifications.json" <<'PY' || return 1
import json, sys
path = sys.argv[1]
plan = json.load(open(path))
plan["launch"] = {"androidIntent": {"extras": {"notificationType": "pill", "clickIndex": 1}}}
json.dump(plan, open(path, "w"))
PY
  echo "wait 100" | run_app - >/dev/null 2>&1 || return 1
  [ "$(pill_taken)" = 0 ] || { echo "an outside intent recorded the pill" >&2; return 1; }
}
