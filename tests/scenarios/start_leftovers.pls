# A start after a run that ended half-way: what that run left in the
# documents folder (the temporary files of writes, downloads and pictures, a
# new database that never took the diary's place, the backup files with the
# whole diary) is gone once the app has started, and the diary is the one
# of before. The companion (start_leftovers.sh) puts the files there and
# looks for them afterwards.
wait 3100
settle
expect scene pelun
expect text "Jan 2026"
