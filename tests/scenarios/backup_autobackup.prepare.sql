-- A diary; the consent to the server backup is given.
INSERT INTO data (userid, day, kind, value) VALUES ('1', '2025-12-01', '!sp!', '');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_bu!', '1');
