# Companion of community_register.pls (read by run.sh).
. "$(dirname "${BASH_SOURCE[0]}")/community_common.sh"

prepare() {
  prepare_diary || return 1
  set_pref '!tm_com!' 1 || return 1
  start_community || return 1
  news 501 pelun-login
}

check() {
  expect_command "register new@example.org" || return 1
  expect_pref '!dbem!' "$(b64 new@example.org)" || return 1
  expect_pref '!dbnn!' "$(b64 Newbie)" || return 1
  # The password is kept encrypted, never as its Base64 text.
  local pw
  pw="$(pref '!dbpw!')"
  case "$pw" in
    p1:*) ;;
    *) echo "the password is stored as \"$pw\"" >&2; return 1 ;;
  esac
  [ "$pw" != "$(b64 Secret123)" ] || return 1
  expect_pref '!dbid!' "" || return 1
  # The registration subscribed the account's address to the newsletter.
  expect_pref '!issubsc!' 1 || return 1
  expect_pref '!subsc!' new@example.org || return 1
  # "No" in the pop-up leaves automatic backup off.
  expect_pref '!aub_m!' "" || return 1

  echo "a registration that asks for the community consent first"
  set_pref '!tm_com!' 0 || return 1
  # Empty fields this time: the screen fills in the stored account.
  set_pref '!dbem!' "" || return 1
  set_pref '!dbpw!' "" || return 1
  news 502 pelun-login
  run_app - <<'SCRIPT' || return 1
wait 3100
expect scene pelun
wait 3500
tap "Open pelun-login"
wait 600
expect scene pelun-login
tap "Register"
wait 100
tap 384 210
type "second@example.org"
tap 384 340
type "Second"
tap 384 470
type "Secret123"
tap 384 600
type "Secret123"
tap "Submit"
wait 600
# The consent pop-up, with the native fields out of its way.
expect text "Terms of Service"
expect no text "second@example.org"
tap 75 209
tap 75 375
tap "I agree"
settle
wait 600
expect scene pelun
expect text "Please check your eMail."
SCRIPT
  expect_command "register second@example.org" || return 1
  expect_pref '!tm_com!' 1
}
