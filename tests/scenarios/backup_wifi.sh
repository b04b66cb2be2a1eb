# Companion of backup_wifi.pls (read by run.sh): the phone's network address
# is one of the loopback range and its port a free one, both from the device
# settings, so that parallel runs do not meet on port 8080.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server || return 1
  prepare_calendar || return 1
  local port
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')" || return 1
  printf '{"networkAddress": "127.0.%d.%d", "wifiBackupPort": %d}\n' $((RANDOM % 250 + 1)) $((RANDOM % 250 + 2)) "$port" \
    >"$docs/device-settings.json"
}
