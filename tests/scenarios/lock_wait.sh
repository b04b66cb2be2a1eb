# Companion of lock_wait.pls (read by run.sh): after the script, a new start
# of the app (on the same virtual clock, so the wait of the first run still
# lies ahead) waits out the 30 seconds, and the right passcode then
# unlocks; the stored passcode is unchanged.
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

prepare() {
  prepare_lock_diary
}

after_restart() {
  run_app - "$@" <<'SCRIPT'
wait 3100
settle
expect scene pelun-getpassword
expect text "Too many wrong passwords. You can try again in 0:30."
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
expect scene pelun-getpassword
wait 31000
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
