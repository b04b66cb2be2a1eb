# A phone guarded by a passcode, with automatic backup and sync on, starts
# while its account holds a newer backup from the other device, which has no
# passcode. The start restores that diary and still asks for this phone's
# passcode. The companion (backup_sync_lock.sh) puts the other device's
# backup on the loopback server and checks afterwards that the phone's lock
# is as it was and that the diary is the other device's.
# diary: lock_diary.sql
wait 3100
settle
expect scene pelun-getpassword
expect no text "Jan 2026"
wait 600
type "Kx7 q&Lm"
tap "Login"
wait 300
settle
expect scene pelun
