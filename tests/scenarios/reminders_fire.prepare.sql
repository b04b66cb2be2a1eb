-- The diary for reminders_fire.pls, applied after a first start: the first
-- start is over, the daily pill reminder is on and comes at 10:05 (the
-- clock starts at 10:00).
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '1' AND pref IN ('!nf!', '!nft!');
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!nf!', '6'), ('1', '!nft!', '10:5');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
