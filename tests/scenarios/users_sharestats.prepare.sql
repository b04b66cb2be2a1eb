-- The diary for users_sharestats.pls, applied after a first start: a
-- period, a note, a profile, every account the device can hold (the
-- server backup, the passcode with its recovery address, the community
-- login), the users' names, an intercourse comment and the installation
-- id, none of which may reach the anonymous statistics upload.
DELETE FROM prefs WHERE pref IN ('!fs!', '!th!', '!tm_ver!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('0', '!tm_ver!', '1'), ('1', '!th!', '50');
INSERT INTO data (userid, day, kind, value) VALUES ('1', '2026-01-06', '!sp!', ''), ('1', '2026-01-07', '!no!', 'private note');
INSERT INTO prefs (userid, pref, value) VALUES
    ('1', '!o_co!', 'DE'),
    ('0', '!pelbem!', 'ann@example.org'), ('0', '!pelbid!', 'ANNS-BACKUP-ID-0001'),
    ('0', '!empw!', 'recover@example.org'),
    ('0', '!dbem!', 'Y2hhdEBleGFtcGxlLm9yZw=='), ('0', '!dbid!', 'community-77'), ('0', '!dbnn!', 'annie77');
UPDATE users SET username = 'Renée O''Hara' WHERE id = 1;
INSERT INTO users (username, other) VALUES ('Zoë', '');
INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) VALUES
    ('1', '2026-01-08', 'with Tom at the lake', '1', '0', '0', '0');
UPDATE prefs SET value = '0a1b2c3d-0000-4000-8000-123456789abc' WHERE userid = '0' AND pref = '!rnd_id!';
