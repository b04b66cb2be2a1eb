# Companion of start_leftovers.pls (read by run.sh).
options+=(--lang en-US)

# A process id that no process can have (above the system's largest).
gone_pid=999999999

leftovers=(
  "notifications.json.tmp-$gone_pid"
  "pelun.db-new"
  "pelun.db-new-journal"
  "pelunbackup_email.pel"
  "imported.xml"
  ".netData.json.part7"
  "Images/dphoto-2026-01-06.jpg.part"
  "Outbox/1768467600-1.eml.part"
)

prepare() {
  need_sqlite3 start_leftovers
  echo "wait 3100" | run_app - >"$dir/first-start.log" 2>&1 || { cat "$dir/first-start.log" >&2; return 1; }
  set_pref '!fs!' 0 || return 1
  set_pref '!tm_ver!' 1 || return 1
  set_pref '!locdt!' "$(date -d "2026-01-15 10:00" +%s)" || return 1
  set_pref '!ri!' $(($(date -d "2026-01-15 10:00" +%s) - 3600)) || return 1
  local name
  mkdir -p "$docs/Images" "$docs/Outbox"
  for name in "${leftovers[@]}"; do
    printf '<pelunbackup>half</pelunbackup>\n' >"$docs/$name"
  done
  # The temporary file of a write that this very runner (a live process)
  # still makes stays.
  printf 'being written\n' >"$docs/notifications.json.tmp-$$"
  # The diary's own files and a photo that was written whole stay too.
  printf 'photo\n' >"$docs/Images/dphoto-2026-01-05.jpg"
}

check() {
  local name left=0
  for name in "${leftovers[@]}"; do
    if [ -e "$docs/$name" ]; then
      echo "$name is still in the documents folder" >&2
      left=1
    fi
  done
  [ $left = 0 ] || return 1
  [ -e "$docs/notifications.json.tmp-$$" ] || { echo "a live process's temporary file was removed" >&2; return 1; }
  [ -e "$docs/Images/dphoto-2026-01-05.jpg" ] || { echo "a whole photo was removed" >&2; return 1; }
  expect_pref '!fs!' 0
}
