-- The diary for reminders_partner_signup.pls, applied after a first start:
-- the first start is over and the current data-processing terms are
-- accepted, so the partner service signs in at start.
DELETE FROM prefs WHERE userid = '0' AND pref IN ('!fs!', '!tm_ver!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('0', '!tm_ver!', '5');
