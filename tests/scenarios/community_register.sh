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
  expect_pref '!aub_m!' ""
}
