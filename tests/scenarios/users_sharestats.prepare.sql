-- The diary for users_sharestats.pls, applied after a first start: a
-- period, a note, a profile, and every account the device can hold (the
-- server backup, the passcode with its recovery address, the community
-- login), none of which may reach the anonymous statistics upload.
DELETE FROM prefs WHERE pref IN ('!fs!', '!th!', '!tm_ver!');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'), ('0', '!tm_ver!', '1'), ('1', '!th!', '50');
INSERT INTO data (userid, day, kind, value) VALUES ('1', '2026-01-06', '!sp!', ''), ('1', '2026-01-07', '!no!', 'private note');
INSERT INTO prefs (userid, pref, value) VALUES
    ('1', '!o_co!', 'DE'),
    ('0', '!pelbem!', 'ann@example.org'), ('0', '!pelbid!', 'ANNS-BACKUP-ID-0001'),
    ('0', '!empw!', 'recover@example.org'),
    ('0', '!dbem!', 'Y2hhdEBleGFtcGxlLm9yZw=='), ('0', '!dbid!', 'community-77'), ('0', '!dbnn!', 'annie77');
