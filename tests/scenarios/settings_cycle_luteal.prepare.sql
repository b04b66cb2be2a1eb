-- The diary for settings_cycle_luteal.pls, applied after a first start: the
-- first start is over, the classic theme 19 is in use and a period began on
-- Tuesday 6 January 2026.
DELETE FROM prefs WHERE pref IN ('!fs!', '!th!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('1', '!th!', '19');
INSERT INTO data (userid, day, kind, value) VALUES ('1', '2026-01-06', '!sp!', '');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
