-- The diary for reminders_ring_screen.pls, applied after a first start: the
-- first start is over, the ring schedule has no keys at all (as for a user
-- added later), and the ring reminder is among the reminder kinds.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '1' AND pref IN ('!nro!', '!nrd!', '!nrout!', '!nrin!', '!nf!');
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!nf!', '63');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
