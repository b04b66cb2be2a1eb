# profiles: android iphone iphone8 ipad
# languages: en de ru ar ja
# diary: layout.diary.sql walk.diary.sql
# The layout check over every scene a user can reach, on every device
# profile and in the languages above (long words, Cyrillic, right to left,
# Japanese). The table of scenes is in the companion (walk.sh), which starts
# the app once for each of its roads; this start only makes sure that the
# prepared diary opens on the calendar.
wait 3100
settle
expect scene pelun
