# Companion of lock_fingerprint.pls (read by run.sh): fingerprint login
# allowed ("!tchID!" 1) and the owner's answer at the prompt in the device
# settings. After the recognised finger of the script, the other answers
# leave the lock as it is, without a word, and the passcode field is the
# way in; on the Android phone no prompt is offered at all.
. "$(dirname "${BASH_SOURCE[0]}")/lock_common.sh"

fingerprint_answer='"success"'

prepare() {
  prepare_lock_diary || return 1
  set_pref '!tchID!' 1 || return 1
  printf '{"fingerprintAnswer": %s}\n' "$fingerprint_answer" >"$docs/device-settings.json"
}

# The passcode field after a prompt that did not unlock: it has no focus
# until it is tapped, or has it already when the owner chose to type.
typed_after() {
  cat <<SCRIPT
wait 3100
settle
expect scene pelun-getpassword
wait 1100
expect scene pelun-getpassword
$1
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
SCRIPT
}

check() {
  local answer
  for answer in '"failed"' '"cancel"' '"Does not support touch id"' 'null'; do
    echo "the prompt answers $answer"
    printf '{"fingerprintAnswer": %s}\n' "$answer" >"$docs/device-settings.json"
    typed_after "tap 384 320" | run_app - || return 1
  done
  echo "the owner chooses to type the passcode"
  printf '{"fingerprintAnswer": "enter password"}\n' >"$docs/device-settings.json"
  typed_after "" | run_app - || return 1
  no_passcode_in || return 1
  typed_after "" >"$dir/android.pls"
  again_on_other_device "$dir/android.pls"
}
