-- The consent to the server backup is given; no automatic backup yet.
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_bu!', '1');
