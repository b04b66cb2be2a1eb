-- The diary for settings_test_ads.pls, applied after a first start: the
-- first start is over and the user carries the name that switches the
-- test-ads mode on for the day of the run, 15 January 2026.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
UPDATE users SET username = '2026-01-15tad' WHERE id = 1;
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
