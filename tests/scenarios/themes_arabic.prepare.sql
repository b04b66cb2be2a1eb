-- The diary for themes_arabic.pls, applied after a first start: the first
-- start is over and the modern theme 50 is in use.
DELETE FROM prefs WHERE pref IN ('!fs!', '!th!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('1', '!th!', '50');
