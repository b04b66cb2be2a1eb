# Companion of lock_settings.pls (read by run.sh).
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

# The second passcode of the script, which must not leak either.
lock_passcode_forms+=('2468x')

prepare() {
  prepare_lock_diary
}

check() {
  no_passcode_in || return 1
  again_on_other_device
}
