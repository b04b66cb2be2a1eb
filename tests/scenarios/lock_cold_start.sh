# Companion of lock_cold_start.pls (read by run.sh).
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

prepare() {
  prepare_lock_diary
}

check() {
  no_passcode_in || return 1
  expect_pref '!pw!' "$lock_passcode" || return 1
  again_on_other_device || return 1
  expect_pref '!pw!' "$lock_passcode"
}
