# Companion of community_news_pages.pls (read by run.sh): the scenes that
# news links of the calendar's info bar open, one run each after the first.
. "$(dirname "${BASH_SOURCE[0]}")/community_common.sh"

prepare() {
  prepare_diary || return 1
  set_pref '!issubsc!' 1 || return 1
  set_pref '!subsc!' ann@example.org || return 1
  start_community || return 1
  news 601 pelun-nutrition
}

# open_by_news ID SCENE: the script lines that open SCENE through a news link.
open_by_news() {
  news "$1" "$2"
  printf 'wait 3100\nexpect scene pelun\nwait 3500\ntap "Open %s"\nwait 600\nsettle\nexpect scene %s\n' "$2" "$2"
}

check() {
  echo "the community web site"
  { open_by_news 602 pelun-twitter; cat <<'SCRIPT'; } | run_app - || return 1
expect text "The community of Pelun X users."
tap "› Topics"
wait 300
settle
expect text "All topics of the community."
# The home button loads the start page again, the web back button goes back.
tap 633 40
wait 300
settle
expect text "The community of Pelun X users."
key back
wait 300
settle
expect scene pelun
SCRIPT

  echo "the subscriber blog and its unsubscribe button"
  { open_by_news 603 pelun-blog; cat <<'SCRIPT'; } | run_app - || return 1
expect text "Thank you for subscribing"
shot scenario-screens/community_blog.png
tap "Unsubscribe"
wait 300
settle
expect scene pelun
SCRIPT
  expect_pref '!issubsc!' 0 || return 1
  expect_pref '!subsc!' "" || return 1

  echo "the partner e-mail"
  { open_by_news 604 pelun-partneremail; } | sed 's/^expect scene pelun-partneremail$/expect scene pelun/' |
    run_app - || return 1
  local mail
  mail="$(ls "$docs"/Outbox/*.eml 2>/dev/null | head -n 1)"
  [ -n "$mail" ] || { echo "no message in the outbox" >&2; return 1; }
  grep -q '^Subject: My Pelun X calendar' "$mail" || { echo "the subject is missing" >&2; return 1; }
  grep -q 'No entries yet.' "$mail" || { cat "$mail" >&2; return 1; }
}
