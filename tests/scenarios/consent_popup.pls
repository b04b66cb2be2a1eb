# The consent pop-up on the first calendar: title, the introduction and
# the three statements of the built-in terms, each with its box and links.
# Agree does nothing until every box is ticked; a refusal of these terms
# (they are mandatory) explains itself and the pop-up stays with its ticks.
# The companion (consent_popup.sh) checks what was stored and tries newer
# terms and an iPhone.
wait 3100
expect scene pelun-welcome
tap "I'm new to Pelun X,\nor I would like to restore my backup data later."
wait 600
tap "OK"
wait 600
settle
expect scene pelun
expect text "Terms of Service"
expect text "I have read the Terms of Service."
expect text "Privacy Policy"
expect text "Business Partners"
expect image "theme50/selectb_off.png"
shot scenario-screens/consent_popup.png
tap "I have read the Terms of Service."
tap "I agree"
wait 300
expect text "Terms of Service"
expect image "theme50/selectb_on_pink.png"
tap "I do not agree"
wait 300
expect text "OK"
shot scenario-screens/consent_refusal.png
tap "OK"
wait 300
expect text "I have read the Terms of Service."
expect image "theme50/selectb_on_pink.png"
# The back key does nothing while the pop-up shows.
key back
wait 300
expect scene pelun
expect text "I have read the Terms of Service."
tap "I have read the Privacy Policy (including the Transparency Document) according to GDPR - article 13 / 14."
tap "I confirm that I am 16 years old or older."
tap "I agree"
wait 300
expect no text "I have read the Terms of Service."
expect scene pelun
