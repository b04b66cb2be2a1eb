-- The diary for themes_ipad.pls, applied after a first start: the first
-- start is over and the transparent theme Red (theme 3) is in use.
DELETE FROM prefs WHERE pref IN ('!fs!', '!th!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('1', '!th!', '3');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
