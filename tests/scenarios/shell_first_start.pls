# A first start of the app on a fresh documents folder, as the program ships:
# the splash stays for its 3000 ms while no scene is shown, the first ad
# step at 2000 ms sends the three small server requests, and then the first
# start shows the welcome screen.
expect scene main
wait 1999
print requests
wait 1
print requests
wait 999
expect scene main
wait 201
expect scene pelun-welcome

# After a resume the small requests go out again 3000 ms later.
settle
suspend
wait 61000
resume
wait 3000
print requests
