-- After layout.diary.sql: the classic theme 2 is in use.
DELETE FROM prefs WHERE userid = '1' AND pref = '!th!';
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!th!', '2');
