# The language chooser, reached from the settings hub's language row: the
# 30 languages under their heading, the help-translate row under its own,
# and the active language marked. Picking Arabic loads it and returns to the
# settings hub, which is then laid out right to left with Arabic-Indic digits.
expect scene pelun-prefs
tap "en  : English"
wait 600
expect scene pelun-chooselang
expect text "Choose Language"
expect text "Languages"
expect text "de  : Deutsch"
expect text "ar  : العربية"
shot $OUT/chooser-english.png

tap "ar  : العربية"
wait 600
expect scene pelun-prefs
expect text "الإعدادات"
expect text "٢٨ يومًا"
shot $OUT/prefs-arabic.png

# Back in the chooser the rows keep their left-to-right layout; the title
# and the headings are Arabic and Arabic is marked.
tap "ar  : العربية"
wait 600
expect scene pelun-chooselang
expect text "اختاري اللغة"
expect text "اللغات"
shot $OUT/chooser-arabic.png

# The help-translate row, at the end of the list, leads to the server's page.
drag 384 900 384 100 400
wait 1500
drag 384 900 384 100 400
wait 1500
drag 384 900 384 100 400
wait 1500
tap "ساعدي في الترجمة"
wait 600
expect scene pelun-translate
wait 3000
expect alert "لا يوجد اتصال"
alert 1
shot $OUT/translate-arabic.png
