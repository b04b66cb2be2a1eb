# The lock takes over a day editor: a note is being typed on the note
# editor of 6 January when the app goes away for a minute. On the return
# the note is stored first, the lock screen shows, and the unlock leads to
# the calendar, not back to the editor. The database check
# (lock_resume_note.check.sql) finds the note. The companion
# (lock_resume_note.sh) prepares the diary and runs the script again on the
# other phone.
wait 3100
settle
expect scene pelun-getpassword
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
tap "6"
wait 300
settle
expect scene pelun-chday
tap "Note"
wait 300
settle
expect scene pelun-note
type "Headache in the evening"

suspend
wait 61000
resume
wait 300
settle
expect scene pelun-getpassword
expect no text "Headache in the evening"
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
