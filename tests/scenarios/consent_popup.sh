# Companion of consent_popup.pls (read by run.sh): after the first start's
# consent, newer terms from the server (in the cached configuration) bring
# the pop-up back at the next start; and on an iPhone that allows tracking
# the consent is recorded on the app's server, so while that server cannot
# be reached (the closed loopback port of the runner) the consent is not
# kept as given and the pop-up comes again.
options+=(--lang en-US)

newer_terms() {
  printf '{"t_and_c": {"version": %s, "mandatory": false, "header": "We changed our terms.",
    "list": [{"text": "I have read the new terms.", "urls": ["https://pelun.example/terms"],
              "urlTexts": ["New terms"]}]}}\n' "$1" >"$docs/plxconfig.json"
}

agree_to_newer_terms() {
  run_app - "$@" <<'SCRIPT'
wait 3100
settle
expect scene pelun
expect text "Terms of Service"
expect text "I have read the new terms."
expect text "New terms"
tap "I have read the new terms."
tap "I agree"
wait 300
expect no text "Terms of Service"
SCRIPT
}

check() {
  expect_pref '!tm_ver!' 1 || return 1
  echo "next start, the same terms: no pop-up"
  run_app - <<'SCRIPT' || return 1
wait 3100
settle
expect scene pelun
wait 500
expect no text "Terms of Service"
SCRIPT
  echo "next start, newer terms: the pop-up again, refused without harm"
  newer_terms 2
  run_app - <<'SCRIPT' || return 1
wait 3100
settle
expect scene pelun
expect text "I have read the new terms."
tap "I do not agree"
wait 300
expect no text "Terms of Service"
SCRIPT
  expect_pref '!tm_ver!' 1 || return 1
  agree_to_newer_terms || return 1
  expect_pref '!tm_ver!' 2 || return 1

  echo "an iPhone that allows tracking, with the app's server out of reach"
  newer_terms 3
  printf '{"trackingStatus": "authorized"}\n' >"$docs/device-settings.json"
  agree_to_newer_terms --device iphone || return 1
  expect_pref '!tm_ver!' 2 || return 1
  agree_to_newer_terms --device iphone || return 1
  expect_pref '!tm_ver!' 2
}
