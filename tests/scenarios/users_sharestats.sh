# Companion of users_sharestats.pls (read by run.sh): the stand-in of the
# app's server keeps the statistics upload, which must carry the diary and
# the profile but no account: no backup e-mail or id, no passcode or its
# recovery address, no community login, in the file or in a header; the
# users only by number, no comment, and an installation id of its own.
. "$(dirname "$script")/backup_common.sh"

prepare() {
  start_backup_server
}

check() {
  expect_requests /!uploaduserdata/upload_sharestat.php 1 || return 1
  local file="$backup_server_dir/sharestat/1.pel" headers="$backup_server_dir/sharestat/1.headers"
  [ -s "$file" ] || { echo "the server kept no statistics file" >&2; return 1; }
  grep -q '<kind>!sp!</kind>' "$file" || { echo "the diary is missing from the upload" >&2; return 1; }
  grep -q '<pref>!o_co!</pref>' "$file" || { echo "the profile is missing from the upload" >&2; return 1; }
  local secret
  for secret in 'private note' 'ann@example.org' 'ANNS-BACKUP-ID-0001' 'recover@example.org' \
    'Y2hhdEBleGFtcGxlLm9yZw==' 'community-77' 'annie77' '!pelbem!' '!pelbid!' '!empw!' '!dbem!' \
    "O'Hara" 'Zo&#xC3;&#xAB;' 'Tom at the lake' '0a1b2c3d-0000-4000-8000-123456789abc'; do
    if grep -qF -- "$secret" "$file" "$headers"; then
      echo "the anonymous upload carries $secret" >&2
      return 1
    fi
  done
  if grep -qiE '^(eMail|BackupId):' "$headers"; then
    echo "the anonymous upload carries account headers:" >&2
    cat "$headers" >&2
    return 1
  fi
  grep -q '^cambridge: 0$' "$headers" || { echo "the upload is not marked as plain statistics" >&2; return 1; }
  grep -q '<username>User 2</username>' "$file" || { echo "the users are not named by number" >&2; return 1; }
  local id
  id=$(sed -n 's/^UIDID: //p' "$headers")
  [ -n "$id" ] && grep -qF "<value>$id</value>" "$file" ||
    { echo "the upload's installation id ($id) is not the one in its file" >&2; return 1; }
}
