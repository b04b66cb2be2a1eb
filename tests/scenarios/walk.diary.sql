INSERT INTO prefs (userid, pref, value) VALUES ('0', '!pelbem!', 'ann@example.org');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!abwarn!', '1');
INSERT INTO users (username, other) VALUES ('Mia', '');
