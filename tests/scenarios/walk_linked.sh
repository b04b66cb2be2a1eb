# Companion of walk_linked.pls (read by run.sh): the screens that the app
# opens only by their scene name, from a news link of the calendar's info
# bar, and the pop-ups that come with a state of their own, one start of the
# app each, in the language and on the profile of the run. The loopback
# community server serves the news, the web pages and the community's
# account. Each walk_scene of the table in check() is one start: the scene
# the news links to, then what the walk does there.
. "$(dirname "${BASH_SOURCE[0]}")/community_common.sh"

prepare() {
  prepare_diary || return 1
  start_community "ann@example.org:Secret123:AnnB:00112233445566778899aabbccddeeff" || return 1
  news 700 pelun-homepage
}

# Colours that the flat theme's roles fix: the white label role on the
# cyan confirm-button role, and the community tabs' white labels on the
# tab roles (the chosen tab full, the others faded).
walk_allowances='allow contrast "sign-in button"
allow contrast "register button"
allow contrast "submit button"
allow contrast "cancel button"
allow contrast "tab chat"
allow contrast "tab empowerment"
allow contrast "tab survey"
allow contrast "tab info"'

walk_news=700
# walk_run NAME: one start of the app on the script from standard input,
# after the allowances and the wait for the calendar.
walk_run() {
  echo "walk_linked: $1" >&2
  run_app - <<SCRIPT || { echo "walk_linked: $1 failed" >&2; return 1; }
$walk_allowances
wait 3100
settle
$(cat)
SCRIPT
}

# walk_scene NAME SCENE: a start whose news opens SCENE, a look at it, then
# the steps from standard input.
walk_scene() {
  local name="$1" scene="$2" steps
  steps="$(cat)"
  walk_news=$((walk_news + 1))
  news "$walk_news" "$scene"
  walk_run "$name" <<SCRIPT
expect scene pelun
wait 3500
settle
tap "Open $scene"
wait 600
settle
expect scene $scene
shot scenario-screens/walk_linked_$name.png
expect layout
$steps
SCRIPT
}

check() {
  # The older calendars with a tapped day: the first one's info bar for
  # that day, the second one's detail bar.
  walk_scene v1 pelunv1 <<'STEPS' || return 1
tap 54 400
wait 300
settle
shot scenario-screens/walk_linked_v1_day.png
expect layout
STEPS
  walk_scene v2 pelunv2 <<'STEPS' || return 1
tap 54 350
wait 300
settle
shot scenario-screens/walk_linked_v2_day.png
expect layout
STEPS
  # The backup advisor and its upload form with the proposed Backup-ID.
  walk_scene advisor pelun-backupadvisor <<'STEPS' || return 1
tap "Let's do it. Sounds great."
wait 300
settle
shot scenario-screens/walk_linked_advisor_upload.png
expect layout
STEPS
  # The sign-in screen, its registration form and the pop-up after a
  # registration.
  walk_scene register pelun-login <<'STEPS' || return 1
tap lg_register
wait 300
settle
shot scenario-screens/walk_linked_register.png
expect layout
tap object "e-mail field"
type "new@example.org"
tap object "nickname field"
type "Newbie"
tap object "password field"
type "Secret123"
tap object "password repeat field"
type "Secret123"
tap object "submit button"
settle
wait 600
settle
shot scenario-screens/walk_linked_register_consent.png
dump scenario-screens/walk_linked_register_consent.txt
expect layout
shot scenario-screens/walk_linked_register_popup.png
expect layout
STEPS
  # The community screen after a sign-in, each of its tabs; the walk leaves
  # it for the calendar.
  walk_scene community pelun-login <<'STEPS' || return 1
tap object "e-mail field"
type "ann@example.org"
tap object "password field"
type "Secret123"
tap object "sign-in button"
settle
wait 600
settle
expect scene pelun-community
shot scenario-screens/walk_linked_community.png
expect layout
tap object "tab empowerment"
wait 200
settle
shot scenario-screens/walk_linked_community_empowerment.png
expect layout
tap object "tab survey"
wait 200
settle
shot scenario-screens/walk_linked_community_survey.png
expect layout
tap object "tab info"
wait 200
settle
shot scenario-screens/walk_linked_community_info.png
expect layout
tap 60 75
wait 300
settle
STEPS
  # The screens that open by their name alone, each as it first shows.
  local scene
  for scene in pelun-pwemail pelun-backup-choose pelun-helpscreen pelun-translate pelun-twitter \
    pelun-nutrition pelun-backup-dropbox-disabled pelun-themes-download; do
    walk_scene "${scene#pelun-}" "$scene" </dev/null || return 1
  done
  # The consent to the processing of data, asked on the calendar while it
  # is not given.
  set_pref '!tm_ver!' 0 || return 1
  walk_run consent <<'SCRIPT' || return 1
expect scene pelun
shot scenario-screens/walk_linked_consent.png
expect layout
SCRIPT
  set_pref '!tm_ver!' 1
}
