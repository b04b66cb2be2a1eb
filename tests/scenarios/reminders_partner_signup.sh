# Companion of reminders_partner_signup.pls (read by run.sh): a build with
# the partner reminder service live, whose service signs in without a
# phone number only a user it knows. The phone number typed goes to the
# service and nowhere else: the check finds it in no preference and in no
# log of the documents folder.
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

prepare() {
  use_live_partner_layer '{"needsNumber": true}'
}

check() {
  if grep -rqF '555 01 23' "$docs" --include='*.log' --include='*.json' --include='*.txt'; then
    echo "the phone number was kept in the documents folder:" >&2
    grep -rlF '555 01 23' "$docs" >&2
    return 1
  fi
  grep -qF '"phoneGiven":true' "$docs/adsdk.log" || { echo "the service got no number" >&2; return 1; }
}
