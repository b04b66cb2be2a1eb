# Companion of dropbox_photos.pls (read by run.sh): with the switch on, the
# photo transfer restores the day photos that wait in the stand-in's app
# folder in place of the device's (a remote file under any other name is
# never written) and then uploads the device's photos in place of the
# remote ones.
. "$(dirname "$script")/dropbox_common.sh"

prepare() {
  start_backup_server || return 1
  start_dropbox || return 1
  prepare_calendar || return 1
  serve_news 302 pelun-backup-dropbox-photos
  local photo
  photo="$(pwd)/scenarios/dayphoto.jpg"
  [ -f "$photo" ] || photo="$(dirname "$pelun")/scenarios/dayphoto.jpg"
  mkdir -p "$docs/Images" "$dropbox_folder/images"
  cp "$photo" "$docs/Images/dphoto-2026-01-10.jpg"
  cp "$photo" "$dropbox_folder/images/dphoto-2026-01-12.jpg"
  printf 'not a photo\n' >"$dropbox_folder/images/notes-dphoto-x.txt"
}

check() {
  wait_for_dropbox_log
  expect_dropbox_request '^GET /1/search/sandbox/images\?query=dphoto- ' || return 1
  expect_dropbox_request '^GET /1/files/sandbox/images/dphoto-2026-01-12.jpg ' || return 1
  expect_dropbox_request 'notes-dphoto' 0 || return 1
  expect_dropbox_request '^POST /1/fileops/delete\?root=sandbox&path=Images ' || return 1
  expect_dropbox_request '^POST /1/files_put/sandbox/images/dphoto-2026-01-12.jpg \| .*oauth_token="atok"' || return 1
  expect_signatures_in_headers || return 1
  [ "$(ls "$docs/Images")" = "$(printf 'dphoto-2026-01-12.jpg')" ] ||
    { echo "the device's photos are not the expected ones:" >&2; ls -a "$docs/Images" >&2; return 1; }
  [ "$(ls "$dropbox_folder/images")" = "$(printf 'dphoto-2026-01-12.jpg')" ] ||
    { echo "the remote photos are not the expected ones:" >&2; ls "$dropbox_folder/images" >&2; return 1; }
}
