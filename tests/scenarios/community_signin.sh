# Companion of community_signin.pls (read by run.sh).
. "$(dirname "${BASH_SOURCE[0]}")/community_common.sh"

prepare() {
  prepare_diary || return 1
  # An account whose user id needs more than 64 bits.
  start_community "ann@example.org:Secret123:AnnB:1234567890abcdef1234567890abcdef" || return 1
  news 502 pelun-login
}

check() {
  # Sign-in screen, then the chat tab signs in anew; the logout goes last.
  [ "$(grep -c '^login ann@example.org$' "$community_log")" = 2 ] || { cat "$community_log" >&2; return 1; }
  [ "$(grep -c '^initcheck ann@example.org$' "$community_log")" = 2 ] || return 1
  [ "$(tail -n 1 "$community_log")" = "logout ann@example.org" ] || { cat "$community_log" >&2; return 1; }
  # The logout removed the account and kept the nickname.
  expect_pref '!dbem!' "" || return 1
  expect_pref '!dbpw!' "" || return 1
  expect_pref '!dbid!' "" || return 1
  expect_pref '!dbtok!' "" || return 1
  expect_pref '!dbnn!' "$(b64 AnnB)" || return 1
  # The newsletter switch went on: the server confirmed the account's address.
  expect_pref '!issubsc!' 1 || return 1
  expect_pref '!subsc!' ann@example.org
}
