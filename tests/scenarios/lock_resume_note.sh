# Companion of lock_resume_note.pls (read by run.sh).
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

prepare() {
  prepare_lock_diary
}

check() {
  no_passcode_in || return 1
  again_on_other_device
}
