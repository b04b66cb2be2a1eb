# Two users with different cycles, themes and languages on one device, and
# a third who is deleted (the diary comes from users_switch.prepare.sql).
# The default user sees her 28-day cycle in English in the modern theme;
# after the switch Zoë sees her 35-day cycle, with the next period predicted
# on 19 January, in German in Pelun White. A new user is added with a name
# of Arabic letters, a quote and an emoji; the switch back brings the
# default user's calendar again. users_switch.check.sql then reads the
# database: the deleted user's rows are gone and nobody else's.
wait 3100
settle
expect scene pelun
expect text "- 19 days until next period"
expect object "period start" at 160 250
expect no object "predicted period" at 57 435
shot scenario-screens/users_switch-calendar-default.png

tap 713 698
wait 300
settle
expect scene pelun-prefs
tap "User Management"
wait 300
settle
expect scene pelun-usermanagement
expect text "O'Brien \"Q\" 🌸"
expect layout
shot scenario-screens/users_switch-list-50.png

# The switch to Zoë.
tap "Zoë"
wait 300
settle
expect scene pelun
expect text "- 4 Tage bis zur nächsten Periode"
expect object "predicted period" at 57 435
expect no object "period start" at 160 250
expect image "theme0/img_pre_period.png"
shot scenario-screens/users_switch-calendar-zoe.png

# Her list, in German and in her classic theme: the third user is deleted.
tap 713 678
wait 300
settle
expect scene pelun-prefs
tap "Benutzerverwaltung"
wait 300
settle
expect scene pelun-usermanagement
expect text "Benutzerverwaltung"
shot scenario-screens/users_switch-list-16.png
tap 720 175
wait 300
expect alert "Löschen 'O'Brien \"Q\" 🌸'"
alert 2
wait 300
settle
expect scene pelun-usermanagement
expect no text "O'Brien \"Q\" 🌸"
expect text "Zoë"
expect text "Default User"

# A new user: a name of Arabic letters, a quote and an emoji.
tap 708 40
wait 300
settle
expect scene pelun-username
expect text "Benutzer anlegen"
type "مريم 'M' 🌙"
shot scenario-screens/users_switch-create.png
tap 384 350
wait 300
settle
expect scene pelun-usermanagement
expect text "مريم 'M' 🌙"

# Back to the default user.
tap "Default User"
wait 300
settle
expect scene pelun
expect text "- 19 days until next period"
expect object "period start" at 160 250
