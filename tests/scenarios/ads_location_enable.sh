# Companion of ads_location_enable.pls (read by run.sh).
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/ads_location_common.sh"

prepare() {
  prepare_location '{"permissionAnswers": {"Location": "granted"},
                     "location": {"latitude": 40.7, "longitude": -74.0, "accuracy": 5}}'
}

check() {
  expect_answer accepted || return 1
  grep -q '"Location"' "$docs/device-settings.json" || { echo "the permission was not granted" >&2; return 1; }
  grep -q '"location_request"' "$docs/analytics.log" || return 1

  echo "next start: the request asks for no pop-up, and the calendar shows none"
  run_app - <<'SCRIPT' || return 1
wait 3100
expect scene pelun
wait 3500
expect no text "Allow Pelun X to Respond to Your Location"
expect no text "Location is Required"
SCRIPT
  expect_pref '!locint!' 28
}
