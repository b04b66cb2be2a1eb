# Companion of reminders_fire.pls (read by run.sh): the delivered reminder
# and the tap on it as the launch arguments of the next start, which the
# app takes once.
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

# launch_field: the launch arguments the notifications service keeps.
launch_field() {
  python3 -c 'import json, sys; print(json.dumps(json.load(open(sys.argv[1])).get("launch", {}), sort_keys=True))' \
    "$docs/notifications.json"
}

check() {
  command -v python3 >/dev/null || { echo "the python3 program is needed" >&2; return 1; }
  local launch
  launch="$(launch_field)" || return 1
  grep -qF '"alert": "Time to take your pill"' <<<"$launch" || { echo "no tap in the launch: $launch" >&2; return 1; }
  grep -qF '"applicationState": "inactive"' <<<"$launch" || return 1
  local out
  out="$(planned_notifications)" || return 1
  # The tapped one left the notification centre; tomorrow's is planned.
  expect_planned "$out" '2026-01-16 10:05:00 "Time to take your pill"' || return 1
  expect_not_planned "$out" 'delivered:' || return 1
  launch="$(launch_field)" || return 1
  [ "$launch" = "{}" ] || { echo "the launch arguments were not taken: $launch" >&2; return 1; }
}
