# Companion of stats_charts.pls (read by run.sh): both mails, read with
# Python's e-mail parser, carry their chart as a JPEG picture.
check() {
  local got
  got="$(python3 "$(dirname "${BASH_SOURCE[0]}")/stats_mails.py" "$docs")" || return 1
  diff -u --label expected --label "the outbox" - <(printf '%s\n' "$got") <<'MAIL' || return 1
subject: My Pelun X temperature chart
to: 
body:
My temperature chart from Pelun X is attached.
attachment: tempchart.jpg image/jpeg jpeg
--
subject: My Pelun X weight chart
to: 
body:
My temperature chart from Pelun X is attached.
attachment: weightchart.jpg image/jpeg jpeg
--
MAIL
  [ -s "$docs/tempchart.jpg" ] && [ -s "$docs/weightchart.jpg" ] || {
    echo "the chart pictures are not in the documents folder" >&2
    return 1
  }
}
