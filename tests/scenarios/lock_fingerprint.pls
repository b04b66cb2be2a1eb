# options: --device iphone
# Fingerprint login on an iPhone: with fingerprint login allowed the lock
# screen keeps the keyboard away and half a second after it was built shows
# the fingerprint prompt; the recognised finger leads to the calendar half a
# second later, without a passcode typed. The companion
# (lock_fingerprint.sh) sets the owner's answer and tries the others.
wait 3100
settle
expect scene pelun-getpassword
wait 1100
settle
expect scene pelun
expect text "Jan 2026"
