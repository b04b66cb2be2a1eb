-- The diary for reminders_partner_offer.pls, applied after a first start:
-- the first start is over, the current terms are accepted (the partner
-- service signs in at start), the introduction was shown before, and only
-- the pill reminder is on.
DELETE FROM prefs WHERE userid = '0' AND pref IN ('!fs!', '!tm_ver!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('0', '!tm_ver!', '5'), ('0', '!derirIntro!', '1');
DELETE FROM prefs WHERE userid = '1' AND pref = '!nf!';
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!nf!', '6');
