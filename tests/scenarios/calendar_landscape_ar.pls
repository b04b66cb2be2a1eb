# options: --lang ar
# profiles: iphone8 iphone
# The year overview in Arabic: each weekday initial is the first letter of
# the name after the article "ال" that every Arabic weekday name begins
# with (Thursday "الخميس" gives "خ", Friday "الجمعة" "ج", Saturday
# "السبت" "س"), and the month names stay clear of the initials.
allow contrast "restore choice"
allow contrast "new user choice"
allow contrast "ok label"
wait 3100
expect scene pelun-welcome
tap "أنا جديدة في Pelun X،"
wait 600
expect scene pelun-firststart
tap "موافق"
wait 600
settle
expect scene pelun
# The first calendar asks for the consent to the processing of data:
# every statement ticked, then agree.
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I have read the Terms of Service."
tap "I confirm that I am 16 years old or older."
tap "أوافق"
wait 300
rotate landscapeLeft
wait 300
expect scene pelun-landscape
expect text "خ"
expect text "ج"
expect text "س"
shot scenario-screens/calendar-landscape-ar.png
expect layout
