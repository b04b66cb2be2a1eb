# Companion of ads_location_required.pls (read by run.sh).
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/ads_location_common.sh"

prepare() {
  prepare_location '{"permissionAnswers": {"Location": "denied"}}'
}

check() {
  # Two answers, both "accepted": "Enable Now" and then "OK".
  [ "$(answers accepted)" = 2 ] || { echo "expected two accepted answers" >&2; return 1; }
  [ "$(answers refused)" = 0 ] || return 1
  expect_pref '!locreq!' 1 || return 1
  expect_pref '!locint!' 28
}
