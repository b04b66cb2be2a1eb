# Companion of files_private.pls (read by run.sh): the app starts under the
# umask 022 that most systems give, in a documents folder that it makes
# itself on its first start; the diary then holds two periods and two
# temperatures, the first start is over and the consent given. After the
# session no file or folder that the app wrote, in its documents folder or
# in its temporary folder beside it, is open to the group or to others.
prepare() {
  umask 022
  rm -rf "$docs"
  echo "wait 3100" | run_app - >/dev/null 2>&1 || return 1
  sqlite3 -bail "$docs/pelun.db" <<'SQL' || return 1
DELETE FROM prefs WHERE pref IN ('!fs!', '!th!', '!tm_ver!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('1', '!th!', '50'), ('0', '!tm_ver!', '1');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2025-12-08', '!sp!', ''), ('1', '2025-12-12', '!ep!', ''),
  ('1', '2026-01-05', '!sp!', ''), ('1', '2026-01-09', '!ep!', ''),
  ('1', '2026-01-12', '!ba!', '97.70'), ('1', '2026-01-13', '!ba!', '97.80');
SQL
}

check() {
  local name missing=0
  for name in Images/dphoto-2026-01-06.jpg Images/dphoto-wallpaper.jpg tempchart.jpg pelun.db sample.db; do
    [ -f "$docs/$name" ] || { echo "the session wrote no $name" >&2; missing=1; }
  done
  [ "$(find "$docs/Outbox" -name '*.eml' | wc -l)" = 3 ] || {
    echo "expected the three mails in the outbox:" >&2
    ls -l "$docs/Outbox" >&2
    missing=1
  }
  [ $missing = 0 ] || return 1
  local open
  open="$(find "$docs" "$docs-tmp" \( -type f -o -type d \) -perm /077 -printf '%m %P\n' 2>&1)"
  if [ -n "$open" ]; then
    echo "open to the group or to others (mode, name):" >&2
    printf '%s\n' "$open" >&2
    return 1
  fi
}
