# Companion of walk.pls (read by run.sh): the table of the scenes a user
# can reach, walked with the layout check in the language and on the
# profile of the run. The loopback community server serves the calendar's
# news (a news link opens any scene by its name), the web pages and the
# community's account.
#
# The table, walk_table, is a list of roads. Each road is one start of the
# app and begins with a line "@ SCENE [THEME [PROFILES [START]]]": the
# calendar's news opens SCENE ("@ pelun" stays on the calendar), in the look
# of the diary (the flat theme 50, or "-") or in the theme of that number,
# on every profile or on those the pattern PROFILES names ("*" for every
# one), and the app starts as START says:
#   (none)    on the prepared diary, past its first start
#   first     a first start, on an empty documents folder of its own: the
#             welcome screen opens (SCENE is pelun-welcome), no news
#   dropbox   on the prepared diary with the Dropbox switch on, against the
#             loopback Dropbox stand-in; the link to it, once made, stays
#             for the later Dropbox roads
#   offers    on the prepared diary, with the cached ad configuration of the
#             app's server offering the e-mail sign-up from the first day,
#             the calendar's last start-up offer
# Then, line by line:
#   look NAME   a shot (scenario-screens/walk_NAME.png) and the layout check
#               of what is on screen; a stop that walk_faults lists for the
#               run's profile and language is checked as a known fault
#   anything else is a driver command, as in a .pls script
# walk_faults lists the stops whose layout is known to be wrong and not
# mended yet, each with the profiles and languages it fails on (shell
# patterns) and why. The check of a known fault fails once it is mended,
# so that the list stays true.
. "$(dirname "${BASH_SOURCE[0]}")/community_common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/dropbox_common.sh"
shopt -s extglob

# Colours that the theme roles fix, left out of the contrast check on every
# road: the flat theme's white label role (#fbfbfb) on its cyan button role
# (#97d5e0), wherever the two meet (the confirm buttons of every screen, the
# month chooser, the community's forms), the community tabs' white labels
# on the tab roles (the chosen tab full, the others faded), the editors'
# values in the slider value role (cyan on white), the "+" of lists in the
# back control's light brown, the chosen findings in the toggle's white
# on cyan, and the grey of an empty text field's placeholder on the field's
# white, the phone's own; and the faded look of the consent pop-up's
# "I agree" until both boxes are ticked, which shows that it cannot be
# pressed yet.
walk_allowances='allow contrast fbfbfb on 97d5e0
allow contrast "tab chat"
allow contrast "tab empowerment"
allow contrast "tab survey"
allow contrast "tab info"
allow contrast "value"
allow contrast "add"
allow contrast "cervix choice"
allow contrast 969696 on ffffff
allow contrast 493530 on ddf0f3'

walk_table='
@ pelun
look calendar
# The year overview: the phones turn the calendar on its side.
@ pelun - @(iphone|iphone8)
rotate landscapeLeft
wait 300
settle
expect scene pelun-landscape
look year
@ pelunv1
look v1
tap 54 400
wait 300
settle
look v1_day
@ pelunv2
look v2
tap 54 350
wait 300
settle
look v2_day
@ pelun-prefs
look prefs
@ pelun-hidefeatures
look hidefeatures
@ pelun-prefs 2
look prefs_classic
@ pelun-hidefeatures 2
look hidefeatures_classic
@ pelun-chooselang
look chooselang
@ pelun-userdata
look userdata
@ pelun-username
look username
@ pelun-usermanagement
look usermanagement
@ pelun-cyclelength
look cyclelength
@ pelun-periodlength
look periodlength
@ pelun-luthial
look luthial
@ pelun-nuvaring
look nuvaring
@ pelun-startdayweek
look startdayweek
@ pelun-measures
look measures
@ pelun-themes
look themes
@ pelun-colorparts
look colorparts
@ pelun-colorpicker
look colorpicker
@ pelun-password
look password
@ pelun-reset
look reset
@ pelun-about
look about
@ pelun-sharestats
look sharestats
@ pelun-privacy-settings
look privacy
@ pelun-subscribe
look subscribe
@ pelun-notification-type
look reminders
@ pelun-notification-settime
look reminders_time
@ pelun-notification-setdays
look reminders_days
@ pelun-notification-badge
look reminders_badge
@ pelun-stat-list
look history
@ pelun-stat-listcyclelength
look cyclehistory
@ pelun-stat-temp
look chart_temp
@ pelun-stat-weight
look chart_weight
@ pelun-backup-pelun
look backup_pelun
@ pelun-backup-others
look backup_others
@ pelun-backup-choose
look backup_choose
@ pelun-backup-wifi
look backup_wifi
@ pelun-backup-other-selectfile
look backup_other_selectfile
@ pelun-backup-dropbox-disabled
look dropbox_disabled
@ pelun-backupadvisor
look advisor
tap "Let'"'"'s do it. Sounds great."
wait 300
settle
look advisor_upload
@ pelun-pwemail
look pwemail
@ pelun-faq
look faq
@ pelun-feedback
look feedback
@ pelun-homepage
look homepage
@ pelun-helpscreen
look helpscreen
@ pelun-translate
look translate
@ pelun-twitter
look twitter
@ pelun-facebook
look facebook
@ pelun-nutrition
look nutrition
@ pelun-themes-download
look themes_download
@ pelun-login
look login
tap lg_register
wait 300
settle
look register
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
look register_popup
@ pelun-login
tap object "e-mail field"
type "ann@example.org"
tap object "password field"
type "Secret123"
tap object "sign-in button"
settle
wait 600
settle
expect scene pelun-community
look community
tap object "tab empowerment"
wait 200
settle
look community_empowerment
tap object "tab survey"
wait 200
settle
look community_survey
tap object "tab info"
wait 200
settle
look community_info
# The first start: the welcome screen, the introduction of a new user and
# the consent pop-up over the first calendar, then its refusal message.
@ pelun-welcome - * first
look welcome
tap lg_welcome_new_user
wait 600
settle
look firststart
tap object "ok button"
wait 600
settle
expect scene pelun
look consent
tap lg_do_not_agree
wait 300
settle
look consent_refusal
# The Dropbox screens with the switch on: the backup screen before and
# after the link to the stand-in is made, its authorisation page and the
# backup file list; then the photo transfer and the automatic backup
# settings, off and on.
@ pelun-backup-dropbox - * dropbox
look dropbox
tap object "connect"
settle
wait 500
settle
look dropbox_authorise
tap "› Allow"
settle
wait 100
settle
look dropbox_connected
tap object "restore"
wait 100
settle
wait 100
settle
expect scene pelun-backup-dropbox-selectfile
look dropbox_selectfile
@ pelun-backup-dropbox-photos - * dropbox
look dropbox_photos
@ pelun-dropbox-setsync - * dropbox
look dropbox_setsync
tap object "switch off"
wait 300
settle
look dropbox_setsync_on
# The e-mail pop-up, the last of the start-up offers of the calendar, and the
# consent pop-up for the server backup that its switch asks for first.
@ pelun - * offers
wait 500
settle
expect object "emailPopup"
look email_popup
tap object "switch off"
wait 300
settle
look email_backup_consent
'

# NAME PROFILES LANGUAGES REASON (the first three are patterns as in
# [[ ... == PATTERN ]], with extglob: @(a|b) for either)
walk_faults='
'

walk_dropbox_resources=""

prepare() {
  prepare_diary || return 1
  start_community "ann@example.org:Secret123:AnnB:00112233445566778899aabbccddeeff" || return 1
  # The Dropbox switch is on only for the Dropbox roads: the stand-in's
  # resource folder is kept aside, and the other roads run as shipped.
  local shipped="${PELUN_RESOURCES-}" had="${PELUN_RESOURCES+set}"
  start_dropbox || return 1
  walk_dropbox_resources="$PELUN_RESOURCES"
  if [ -n "$had" ]; then export PELUN_RESOURCES="$shipped"; else unset PELUN_RESOURCES; fi
  # A backup waits in the stand-in's app folder, for the file list.
  cp "$(dirname "${BASH_SOURCE[0]}")/dropbox_autobackup.xml" "$dropbox_folder/pelunbackup_autobackup" || return 1
}

# Called by the runner when it ends: both loopback servers stop.
cleanup() {
  local pid
  for pid in "$community_pid" "$dropbox_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
}

# The profile and the language of the run, as its options name them.
walk_option() {
  local i
  for ((i = 0; i < ${#options[@]} - 1; i++)); do
    [ "${options[i]}" = "$1" ] && printf '%s' "${options[i + 1]}"
  done
}
walk_profile="$(walk_option --device)"
walk_language="$(walk_option --lang)"
walk_language="${walk_language%%-*}"

# walk_fault NAME: the reason of the known fault of that stop on this run,
# nothing when it has none.
walk_fault() {
  local name profiles languages reason
  while read -r name profiles languages reason; do
    [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
    # shellcheck disable=SC2053
    [[ "$1" == $name && "${walk_profile:-android}" == $profiles && "${walk_language:-en}" == $languages ]] || continue
    printf '%s' "$reason"
    return
  done <<<"$walk_faults"
}

walk_news=700
# walk_road SCENE THEME PROFILES START LINES: one start of the app on a road
# of the table, in that theme ("" for the diary's own), when the run's
# profile is one the pattern PROFILES names ("" for every one), started as
# START says ("" for the prepared diary).
walk_road() {
  local scene="$1" theme="$2" profiles="$3" start="$4" lines="$5" body="" line name reason old_theme status
  # shellcheck disable=SC2053
  [ -z "$profiles" ] || [[ "${walk_profile:-android}" == $profiles ]] || return 0
  while IFS= read -r line; do
    if [[ "$line" == "look "* ]]; then
      name="${line#look }"
      reason="$(walk_fault "$name")"
      body+="shot scenario-screens/walk_$name.png"$'\n'
      if [ -n "$reason" ]; then
        body+="expect layout fault \"$reason\""$'\n'
      else
        body+="expect layout"$'\n'
      fi
    else
      body+="$line"$'\n'
    fi
  done <<<"$lines"
  local open="" opening="expect scene pelun
wait 3500
settle"
  # A first start runs on a documents folder of its own (run_app reads
  # "$docs"), empty, so that the prepared diary stays as it is.
  local docs="$docs" resources_had="${PELUN_RESOURCES+set}" resources="${PELUN_RESOURCES-}"
  case "$start" in
  first)
    docs="$docs/../walk-first-start"
    rm -rf "$docs" "$docs-keychain"
    mkdir -p "$docs"
    opening="expect scene $scene"
    ;;
  dropbox)
    export PELUN_RESOURCES="$walk_dropbox_resources"
    ;;
  offers)
    # The diary's own cached configuration, if it has one, comes back after
    # the road.
    [ ! -f "$docs/netData.json" ] || cp "$docs/netData.json" "$docs/../walk-netData.json" || return 1
    printf '["5*90*0*0*5*0*0*0*0*0*0*0*10*3000*3000*20*80***0*7*14*0*0*15*15*1"]\n' >"$docs/netData.json"
    ;;
  "") ;;
  *)
    echo "walk: the road to $scene names an unknown start \"$start\"" >&2
    return 1
    ;;
  esac
  if [ "$scene" != pelun ] && [ "$start" != first ]; then
    walk_news=$((walk_news + 1))
    news "$walk_news" "$scene"
    open="tap \"Open $scene\"
wait 600
settle
expect scene $scene"
  fi
  echo "walk: $scene${theme:+ in theme $theme}${start:+ ($start)}" >&2
  if [ -n "$theme" ]; then
    old_theme="$(pref '!th!' 1)"
    set_pref '!th!' "$theme" 1 || return 1
  fi
  run_app - <<SCRIPT

$walk_allowances
wait 3100
settle
$opening
$open
$body
SCRIPT
  status=$?
  if [ -n "$theme" ]; then
    set_pref '!th!' "$old_theme" 1 || return 1
  fi
  case "$start" in
  dropbox)
    if [ -n "$resources_had" ]; then export PELUN_RESOURCES="$resources"; else unset PELUN_RESOURCES; fi
    ;;
  offers)
    rm -f "$docs/netData.json"
    [ ! -f "$docs/../walk-netData.json" ] || mv "$docs/../walk-netData.json" "$docs/netData.json" || return 1
    ;;
  esac
  [ $status -eq 0 ] || { echo "walk: the road to $scene${theme:+ in theme $theme}${start:+ ($start)} failed" >&2; return 1; }
}

# Every road of the table, one after the other; a failed road does not stop
# the others, so that one run names every fault.
check() {
  local line scene="" theme="" profiles="" start="" lines="" failed=0
  while IFS= read -r line; do
    if [[ "$line" == "@ "* ]]; then
      if [ -n "$scene" ]; then walk_road "$scene" "$theme" "$profiles" "$start" "$lines" || failed=1; fi
      read -r _ scene theme profiles start <<<"$line"
      [ "$theme" = - ] && theme=""
      lines=""
    elif [ -n "$line" ]; then
      lines+="$line"$'\n'
    fi
  done <<<"$walk_table"
  if [ -n "$scene" ]; then walk_road "$scene" "$theme" "$profiles" "$start" "$lines" || failed=1; fi
  return $failed
}
