# Shared by the passcode lock companions (read through run.sh).
#
# Every lock scenario runs twice: first on the runner's device (Android
# unless the script names another), then, from a fresh documents folder
# prepared the same way, on the other phone profile. And after each run the
# documents folder and the app's output are searched for the passcode.

options+=(--lang en-US)

# The passcode of the prepared diaries (lock_diary.sql) and the forms in
# which it would leak: as typed, escaped for a URL and in Base64.
lock_passcode='Kx7 q&Lm'
lock_passcode_forms=('Kx7 q&Lm' 'Kx7%20q%26Lm' 'S3g3JTIwcSUyNkxt')

# prepare_lock_diary: the prepared diary of every lock scenario, on a
# documents folder after the first start wrote it.
prepare_lock_diary() {
  need_sqlite3 lock_diary.sql
  echo "wait 3100" | run_app - >"$dir/first-start.log" 2>&1 || { cat "$dir/first-start.log" >&2; return 1; }
  sqlite3 -bail "$docs/pelun.db" <"$(dirname "${BASH_SOURCE[0]}")/lock_diary.sql" || return 1
  # A full-screen ad was shown a minute ago, so none comes between.
  set_pref '!ri!' $(($(date -d "2026-01-15 10:00" +%s) - 60))
}

# no_passcode_in FILE...: fails when a file, or anything in the documents
# folder but the database that keeps the passcode, holds one of its forms.
no_passcode_in() {
  local form found=0
  for form in "${lock_passcode_forms[@]}"; do
    if grep -rlF --exclude='pelun.db' --exclude='pelun.db-*' -- "$form" "$docs" "$@" 2>/dev/null; then
      echo "the passcode (as \"$form\") stands in the files above" >&2
      found=1
    fi
  done
  [ $found = 0 ]
}

# other_device: the phone profile that the first run did not use.
other_device() {
  case " ${options[*]} " in
    *" --device iphone"*) echo android ;;
    *) echo iphone ;;
  esac
}

# again_on_other_device [SCRIPT]: a fresh documents folder, prepared as
# before, and the script (this scenario's by default) on the other phone;
# its output goes to $dir/other.log, which is searched for the passcode too.
again_on_other_device() {
  local what="${1:-$script}" device
  device="$(other_device)"
  echo "the same on the $device profile"
  rm -rf "$docs" && mkdir -p "$docs" || return 1
  if declare -F prepare >/dev/null; then
    prepare || return 1
  fi
  run_app "$what" --device "$device" >"$dir/other.log" 2>&1
  local status=$?
  [ $status = 0 ] || { cat "$dir/other.log" >&2; return $status; }
  no_passcode_in "$dir/other.log"
}
