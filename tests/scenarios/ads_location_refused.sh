# Companion of ads_location_refused.pls (read by run.sh).
options+=(--lang en-US)
. "$(dirname "${BASH_SOURCE[0]}")/ads_location_common.sh"

prepare() {
  prepare_location '{}'
}

check() {
  expect_answer refused || return 1
  if grep -q '"Location"' "$docs/device-settings.json"; then
    echo "a refusal granted the permission" >&2
    return 1
  fi
}
