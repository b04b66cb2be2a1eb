# The welcome's restore choice asks the scene manager for the own-server
# backup screen "pelun-backup-pelun". That screen is not part of this
# program, so the manager's error alert for that module shows the request.
wait 3100
expect scene pelun-welcome
tap "I would like to restore my \"Pelun X Backup\" from the server."
wait 300
expect alert "Director Class - ERROR"
print alerts
