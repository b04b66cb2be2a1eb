# The reminder offer of the partner service (see reminders_partner_offer.sh):
# the user marks a period start while the period reminder is off; back on
# the calendar, in its turn of start-up pop-ups, the offer of a period
# reminder comes, and "Yes, please" switches the period reminder on and
# opens the reminder settings. The database check finds the kinds.
#
# The 13th of January is the Tuesday of the third row of the theme-50
# calendar, at 164 333. Under the partner header (330 high) the period
# row of the reminder settings has its switch at 688 672.
wait 3100
settle
expect scene pelun
tap 164 333
wait 600
settle
expect scene pelun-chday
tap "Start Period"
wait 600
settle
expect scene pelun
wait 3500
settle
expect text "Period Reminder"
expect text "Would you like to set a timely reminder before your next period is due?"
expect text "Ask me later"
shot scenario-screens/reminders_partner_offer.png
tap "Yes, please"
wait 600
settle
expect scene derir-notification
expect text "Disable Intelligent Reminders"
expect image "switch_on.png" at 688 672
