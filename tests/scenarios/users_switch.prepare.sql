-- The diary for users_switch.pls, applied after a first start: three users
-- on one device. The default user (1) keeps the modern theme 50 in English
-- with a 28-day cycle; Zoë (2) keeps Pelun White in German with a 35-day
-- cycle; the third user (3), with a name of quotes and an emoji, has
-- entries, intercourse entries and a profile, and is deleted in the script.
DELETE FROM prefs WHERE pref IN ('!fs!', '!th!', '!tm_ver!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('0', '!tm_ver!', '1'), ('1', '!th!', '50');
INSERT INTO data (userid, day, kind, value) VALUES
    ('1', '2025-12-09', '!sp!', ''), ('1', '2026-01-06', '!sp!', '');
INSERT INTO users (id, username, other) VALUES (2, 'Zoë', ''), (3, 'O''Brien "Q" 🌸', '');
INSERT INTO prefs (userid, pref, value) VALUES
    ('2', '!th!', '16'), ('2', '!la!', '2'), ('2', '!cl!', '35'), ('2', '!ca!', '0'), ('2', '!o_co!', 'DE');
INSERT INTO data (userid, day, kind, value) VALUES
    ('2', '2025-11-10', '!sp!', ''), ('2', '2025-12-15', '!sp!', '');
INSERT INTO prefs (userid, pref, value) VALUES ('3', '!th!', '17'), ('3', '!o_bd!', '1990-04-03');
INSERT INTO data (userid, day, kind, value) VALUES
    ('3', '2026-01-02', '!sp!', ''), ('3', '2026-01-03', '!no!', 'a note');
INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) VALUES
    ('3', '2026-01-04', '', '1', '0', '0', '0');
