# Companion of backup_from_settings.pls (read by run.sh): the calendar opens
# without offers of its own.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server || return 1
  prepare_calendar
}
