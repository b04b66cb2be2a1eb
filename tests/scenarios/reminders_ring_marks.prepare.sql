-- The diary for reminders_ring_marks.pls, applied after a first start: the
-- first start is over and the ring schedule is on from the 1st of January
-- 2026 (a Thursday), 21 days in and 7 ring-free: removal on the 22nd,
-- insertion on the 29th.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '1' AND pref IN ('!nro!', '!nrd!', '!nrout!', '!nrin!');
INSERT INTO prefs (userid, pref, value) VALUES
  ('1', '!nro!', '1'), ('1', '!nrd!', '2026-01-01'), ('1', '!nrout!', '21'), ('1', '!nrin!', '7');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
