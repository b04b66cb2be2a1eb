# Companion of lock_wait.pls (read by run.sh): after the script, the app is
# started again two hours later by the device's clock, with the file that
# earlier versions kept the count in deleted: the 20 seconds that were left
# are still to wait, counted down in the app's running time, and the right
# passcode then unlocks; the stored passcode is unchanged.
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

prepare() {
  prepare_lock_diary
}

after_restart() {
  rm -f "$docs/passcode-wait.json"
  run_app - --now "2026-01-15 12:00" "$@" <<'SCRIPT'
wait 3100
settle
expect scene pelun-getpassword
expect text "Too many wrong passwords. You can try again in 0:20."
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
expect scene pelun-getpassword
wait 21000
expect no text "Too many wrong passwords. You can try again in 0:01."
tap "Login"
wait 300
settle
expect scene pelun
SCRIPT
}

check() {
  after_restart || return 1
  expect_pref '!pw!' "$lock_passcode" || return 1
  no_passcode_in || return 1
  again_on_other_device || return 1
  after_restart --device "$(other_device)" || return 1
  expect_pref '!pw!' "$lock_passcode"
}
