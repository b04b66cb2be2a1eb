# Companion of lock_turn_while_opening.pls (read by run.sh).
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

prepare() {
  prepare_lock_diary
}

check() {
  no_passcode_in
}
