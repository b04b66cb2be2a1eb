-- The diary for reminders_partner_dialog.pls, applied after a first start:
-- the first start is over, the current terms are accepted (the partner
-- service signs in at start), the introduction was shown before, and the
-- pill reminder is on at 10:05 (the clock starts at 10:00).
DELETE FROM prefs WHERE userid = '0' AND pref IN ('!fs!', '!tm_ver!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('0', '!tm_ver!', '5'), ('0', '!derirIntro!', '1');
DELETE FROM prefs WHERE userid = '1' AND pref IN ('!nf!', '!nft!');
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!nf!', '6'), ('1', '!nft!', '10:5');
