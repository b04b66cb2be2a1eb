# A forgotten passcode: the envelope at the right end of the lock screen's
# title bar (shown because a recovery address is stored) asks the app's
# server to mail the passcode. A sending alert shows while the request is on
# its way; the answer "OK" brings the alert that names the address. The lock
# stays. The companion (lock_recovery.sh) is the server and checks what it
# got.
wait 3100
settle
expect scene pelun-getpassword
wait 600
expect image "theme50/envelope.png"
tap 708 90
expect alert "Password Recovery"
wait 500
settle
expect alert "Password Recovery"
print alerts
alert 1
wait 100
expect scene pelun-getpassword
