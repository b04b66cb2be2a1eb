# One app has the diary open; a second app started on the same documents
# folder must not write beside it. The companion (diary_open_twice.sh)
# holds the folder as a running app does and starts the app again: it
# says that the diary is already open and ends without touching it.
wait 3100
expect scene pelun-welcome
