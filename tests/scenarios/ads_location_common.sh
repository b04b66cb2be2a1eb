# Shared by the location pop-up companions (read through run.sh).

# prepare_location DEVICE_SETTINGS: the consent accepted, no interstitial
# due, and the device's answers to the permission dialog and its position.
prepare_location() {
  set_pref '!tm_ver!' 1 || return 1
  set_pref '!ri!' $(($(date -d "2026-01-15 10:00" +%s) - 3600)) || return 1
  printf '%s\n' "$1" >"$docs/device-settings.json"
}

# answers ACTION: how many answers of the pop-up the analytics stand-in got.
answers() {
  grep '"location_request"' "$docs/analytics.log" 2>/dev/null | grep -c "\"action\":\"$1\",\"id\":0"
}

# expect_answer ACTION: the pop-up was shown now, answered once with ACTION,
# and its marks are stored: "!locdt!" the time of the showing (in the
# run's first minute on the virtual clock), "!locreq!" 1
# and "!locint!" the doubled wait.
expect_answer() {
  local start shown
  start=$(date -d "2026-01-15 10:00" +%s)
  shown=$(pref '!locdt!')
  if [ -z "$shown" ] || [ "$shown" -lt "$start" ] || [ "$shown" -gt $((start + 60)) ]; then
    echo "expected !locdt! within the first minute of the run ($start), but it is \"$shown\"" >&2
    return 1
  fi
  expect_pref '!locreq!' 1 || return 1
  expect_pref '!locint!' 28 || return 1
  [ "$(answers "$1")" = 1 ] || { echo "expected one \"$1\" answer in analytics.log" >&2; return 1; }
}
