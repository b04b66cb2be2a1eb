# A first start on a fresh documents folder: after the splash the welcome
# screen asks its question in the modern look. "New user" leads to the
# first-start help page, whose OK leads to the month calendar "pelun".
# The first-start screens and the month chooser keep the flat theme's
# button colours: white labels (confirmButtonText, the list text colour) on
# the confirm button's cyan.
allow contrast "restore choice"
allow contrast "new user choice"
allow contrast "ok label"
allow contrast "chooser today"
allow contrast "chooser choose"
# The consent pop-up over the first calendar dims its agree button until
# every statement is ticked.
allow contrast "agree"
wait 3100
expect scene pelun-welcome
expect layout
expect text "Welcome"
expect text "I would like to restore my \"Pelun X Backup\" from the server."
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 300
expect scene pelun-firststart
expect layout
expect text "Welcome"
expect no text "I would like to restore my \"Pelun X Backup\" from the server."

# A size change rebuilds the help page itself, not the welcome.
rotate landscapeRight
wait 400
expect scene pelun-firststart
expect layout
rotate portrait
wait 400
expect scene pelun-firststart
expect layout

tap "OK"
wait 300
settle
expect scene pelun
expect object "consent pop-up"
expect layout
