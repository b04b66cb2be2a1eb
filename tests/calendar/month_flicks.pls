# Two quick swipes to the left turn to February and March, one to the right
# back to February; then a tap on the 20th opens the day screen.
expect scene pelun
drag 600 500 300 500 60
wait 500
drag 600 500 300 500 60
wait 500
drag 300 500 600 500 60
wait 500
expect scene pelun
tap 450 400
wait 300
settle
expect scene pelun-chday
