# Wrong passcodes at the lock screen: five in a row are free, then the next
# try waits 30 seconds, counted down on the screen; during the wait the
# login button takes nothing. The companion (lock_wait.sh) starts the app
# again two hours later, when the wait still goes on, and runs everything
# again on the other phone.
wait 3100
settle
expect scene pelun-getpassword
wait 600
type "1"
tap "Login"
wait 100
alert 1
wait 100
tap "Login"
wait 100
alert 1
wait 100
tap "Login"
wait 100
alert 1
wait 100
tap "Login"
wait 100
alert 1
wait 100
expect no text "Too many wrong passwords. You can try again in 0:30."
tap "Login"
wait 100
expect alert "Wrong password"
alert 1
wait 100
expect text "Too many wrong passwords. You can try again in 0:30."
shot scenario-screens/lock_wait.png
wait 10000
expect text "Too many wrong passwords. You can try again in 0:20."
tap "Login"
wait 100
expect text "Too many wrong passwords. You can try again in 0:20."
expect scene pelun-getpassword
