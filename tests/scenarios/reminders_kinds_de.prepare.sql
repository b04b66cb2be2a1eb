-- The diary for reminders_kinds_de.pls, applied after a first start: the first
-- start is over and a period began on 5 January 2026 (cycle of 28 days: the
-- ovulation is due on the 19th of January, the next period on the 2nd of
-- February).
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2026-01-05', '!sp!', ''),
  ('1', '2026-01-09', '!ep!', '');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
