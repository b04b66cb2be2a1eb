-- A new device without a diary; the consent to the server backup is given.
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_bu!', '1');
