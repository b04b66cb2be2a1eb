# Companion of dropbox_backup.pls (read by run.sh): with the switch on, the
# user links the app to the Dropbox stand-in, uploads a backup by hand and
# restores the automatic backup that waits there from the file list.
. "$(dirname "$script")/dropbox_common.sh"

prepare() {
  start_backup_server || return 1
  start_dropbox || return 1
  prepare_calendar || return 1
  serve_news 301 pelun-backup-dropbox
  # A backup of another diary waits as the automatic backup.
  cp "$(dirname "$script")/dropbox_autobackup.xml" "$dropbox_folder/pelunbackup_autobackup"
}

check() {
  wait_for_dropbox_log
  expect_dropbox_request '^POST /1/oauth/request_token \| OAuth oauth_version="1.0", oauth_signature_method="PLAINTEXT", oauth_consumer_key="abcdefghijklmno", oauth_signature="onmlkjihgfedcba&"$' || return 1
  expect_dropbox_request '^POST /1/oauth/access_token \| .*oauth_token="rtok", oauth_signature="onmlkjihgfedcba&rsec"$' || return 1
  expect_dropbox_request '^POST /1/files_put/sandbox/pelunbackup_2026-01-15_10-0[0-9]-[0-9][0-9] \| .*oauth_token="atok", oauth_signature="onmlkjihgfedcba&asec"$' || return 1
  expect_dropbox_request '^GET /1/search/sandbox\?query=pelunbackup_ ' || return 1
  expect_dropbox_request '^GET /1/files/sandbox/pelunbackup_autobackup ' || return 1
  expect_signatures_in_headers || return 1
  ls "$dropbox_folder"/pelunbackup_2026-01-15_* >/dev/null 2>&1 || { echo "no dated backup in the app folder" >&2; return 1; }
  # The credentials are in the credential store, beside the documents.
  grep -q atok "$docs-keychain/credentials.json" || { echo "the access token is not stored" >&2; return 1; }
  # The automatic backup's diary replaced this one.
  [ "$(sqlite3 "$docs/pelun.db" "SELECT username FROM users ORDER BY id LIMIT 1")" = "Dropbox Ann" ] ||
    { echo "the automatic backup was not restored" >&2; return 1; }
}
