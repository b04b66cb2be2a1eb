# The calendar's opening chain against the app's server on the loopback
# address; tests/calendar/opening_scenario_test.cpp starts that server and
# runs this script (the plain scenario runner, whose server is a closed
# port, leaves this folder out). The server's configuration names an
# information page, and its news request answers with a pop-up news.
#
# A first start: the welcome, then the first calendar build, which ends the
# first start and therefore asks for no news.
wait 3100
expect scene pelun-welcome
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 600
tap "OK"
wait 600
settle
expect scene pelun

# The first build after a start decides after 3000 ms: the information page
# comes over the calendar. A tap on the dimmed overlay closes it.
wait 3100
expect text "Our new look"
shot opening-info-page.png
tap 384 40
wait 300
expect scene pelun

# A period start on the day screen, and back on the calendar: this build
# asks for the news, and the pop-up news comes as an alert.
tap 162 247
wait 300
settle
expect scene pelun-chday
tap "Start Period"
wait 300
settle
expect scene pelun
expect alert "Attention"
shot opening-popup-news.png
alert 1
wait 300

# The same build's follow-up chain brings the location pop-up of this
# first start outside the EU (at most one thing a build, so it waited for
# this build); its close button refuses, and the calendar takes touches again.
wait 300
expect text "Allow Pelun X to Respond to Your Location"
expect image "closebtn.png" at 694 182
tap 694 182
wait 300
expect no text "Allow Pelun X to Respond to Your Location"

# Within the hour the next build asks again for nothing.
tap 162 247
wait 300
settle
expect scene pelun-chday
key back
wait 300
settle
expect scene pelun
print alerts
print requests
