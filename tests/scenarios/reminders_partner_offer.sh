# Companion of reminders_partner_offer.pls (read by run.sh): a build with
# the partner reminder service live.
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/reminders_common.sh"

prepare() {
  use_live_partner_layer
}
