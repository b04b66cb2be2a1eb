# profiles: android iphone iphone8 ipad
# languages: en de ru ar ja
# diary: layout.diary.sql walk.diary.sql
# The calendar with a news of the app's server in its info bar, read in
# every language on every profile; the companion (walk_linked.sh) then
# follows news links of this kind to the screens that open only so.
wait 3100
settle
expect scene pelun
wait 3500
settle
expect text "Open pelun-homepage"
shot scenario-screens/walk_linked_news.png
expect layout
