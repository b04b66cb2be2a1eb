# Companion of privacy_settings.pls (read by run.sh): the server
# configuration (its cached copy) offers both requests; after the script
# the outbox holds the two request mails, addressed to the maker's
# data-protection address, with the stored addresses in their bodies, and
# every consent is withdrawn. Then the same on the other phone.
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

prepare() {
  prepare_lock_diary || return 1
  set_pref '!tm_bu!' 1 || return 1
  set_pref '!tm_com!' 1 || return 1
  set_pref '!subsc!' 'news+anna@example.org' || return 1
  printf '{"pr_request": true, "pr_delete": true}\n' >"$docs/plxconfig.json"
}

expect_mails() {
  local mails
  mails=("$docs"/Outbox/*.eml)
  [ ${#mails[@]} = 2 ] && [ -f "${mails[0]}" ] || { echo "expected two mails in the outbox" >&2; return 1; }
  grep -q '^Subject: Data Request' "${mails[0]}" "${mails[1]}" || { echo "no data request mail" >&2; return 1; }
  grep -q '^Subject: Delete Data Request' "${mails[0]}" "${mails[1]}" || { echo "no deletion mail" >&2; return 1; }
  local m
  for m in "${mails[@]}"; do
    grep -q '^To: privacy@pelun.example' "$m" || { echo "$m: not to the data-protection address" >&2; return 1; }
    grep -q 'Subscription email: news+anna@example.org' "$m" || { echo "$m: no subscription address" >&2; return 1; }
    grep -q 'Password Restore email: anna+lock@example.org' "$m" || { echo "$m: no recovery address" >&2; return 1; }
  done
  expect_pref '!tm_ver!' 0 && expect_pref '!tm_bu!' 0 && expect_pref '!tm_com!' 0
}

check() {
  expect_mails || return 1
  no_passcode_in || return 1
  again_on_other_device || return 1
  expect_mails
}
