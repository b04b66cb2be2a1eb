# A first start of the app on a fresh documents folder, as the program ships:
# the splash stays for its 3000 ms while no scene is shown, the first ad
# step at 2000 ms sends the three small server requests, and then the first
# start asks for the welcome screen. That screen is not part of this
# program yet, so the scene manager's error alert names the missing module.
expect scene main
wait 1999
print requests
wait 1
print requests
wait 999
expect scene main
wait 1
expect alert "Director Class - ERROR"
print alerts
wait 200
expect scene main

# OK raises the message to the unhandled-error handling, which lets the app
# go on. After a resume the small requests go out again 3000 ms later.
alert 1
settle
suspend
wait 61000
resume
wait 3000
print requests
