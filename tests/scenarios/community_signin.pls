# A sign-in that ends on the community screen, each of its tabs, the
# newsletter switch and the logout. The account's user id is larger than
# 64 bits; the chat page opens only for the sign-in token that the login
# proof and the server's initcheck gave.
wait 3100
expect scene pelun
wait 3500
tap "Open pelun-login"
wait 600
expect scene pelun-login
tap 384 210
type "Ann@Example.org"
tap 384 340
type "Secret123"
tap "Sign in"
settle
wait 600
settle
expect scene pelun-community
# The chat tab comes first: a fresh sign-in, then the chat page.
expect text "Welcome to the chat, AnnB."
shot scenario-screens/community_chat.png
tap "Empowerment"
wait 200
settle
expect text "Thank you for subscribing"
expect no text "Welcome to the chat, AnnB."
tap "Survey"
wait 200
settle
expect text "Tell us about your cycle."
tap "i"
wait 200
expect text "Logged in as:"
expect text "\"ann@example.org\""
expect text "\"AnnB\""
expect no text "Tell us about your cycle."
shot scenario-screens/community_info.png
# The newsletter switch.
tap 614 461
settle
tap "Logout"
wait 300
settle
expect scene pelun-login
