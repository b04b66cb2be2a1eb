# Companion of backup_sync_lock.pls (read by run.sh).
. "$(dirname "$script")/backup_common.sh"

sync_email='anna@example.org'
sync_id='0123456789abcdef-anna'

prepare() {
  start_backup_server || return 1
  set_pref '!aub_m!' 1 || return 1
  set_pref '!aus!' 1 || return 1
  set_pref '!badays!' 0 || return 1
  set_pref '!pelbem!' "$sync_email" || return 1
  set_pref '!pelbid!' "$sync_id" || return 1
  set_pref '!abs!' 2 || return 1
  set_pref '!laulm!' '2026-01-14 20:00:00' || return 1
  set_pref '!tchID!' 1 || return 1
  set_pref '!ri!' $(($(date -d "2026-01-15 10:00" +%s) - 60)) || return 1
  # The other device's backup, stored on the server after this phone's last one.
  local account
  account="$(printf '%s|%s' "$sync_email" "$sync_id" | python3 -c 'import sys; print(sys.stdin.buffer.read().hex())')"
  mkdir -p "$backup_server_dir/backups/$account"
  cat >"$backup_server_dir/backups/$account/1.pel" <<'XML'
<?xml version="1.0"?>

<pelunbackup>

<bdate>2026-01-15 08:00:00</bdate>

<data>
  <id>1</id>
  <userid>1</userid>
  <day>2026-01-02</day>
  <kind>!no!</kind>
  <value>from the other phone</value>

</data>


<msex>
</msex>


<prefs>
  <id>1</id>
  <userid>0</userid>
  <pref>!au!</pref>
  <value>1</value>

  <id>2</id>
  <userid>0</userid>
  <pref>!fs!</pref>
  <value>0</value>

  <id>3</id>
  <userid>0</userid>
  <pref>!tm_ver!</pref>
  <value>1</value>

  <id>4</id>
  <userid>0</userid>
  <pref>!locdt!</pref>
  <value>1768467600</value>

  <id>5</id>
  <userid>0</userid>
  <pref>!aub_m!</pref>
  <value>1</value>

  <id>6</id>
  <userid>0</userid>
  <pref>!aus!</pref>
  <value>1</value>

</prefs>


<user>
  <id>1</id>
  <username>Default User</username>
  <other></other>

</user>


<end>
   <close>OK</close>
</end>


</pelunbackup>
XML
}

check() {
  expect_requests /!uploaduserdata/download_backup.php 1 || return 1
  [ "$(sqlite3 "$docs/pelun.db" "SELECT value FROM data WHERE kind = '!no!'")" = 'from the other phone' ] ||
    { echo "the other device's diary was not restored" >&2; return 1; }
  expect_pref '!pw!' 'Kx7 q&Lm' || return 1
  expect_pref '!empw!' 'anna+lock@example.org' || return 1
  expect_pref '!tchID!' 1
}
