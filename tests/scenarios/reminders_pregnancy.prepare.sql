-- The diary for reminders_pregnancy.pls, applied after a first start: the
-- first start is over, the last period began on 20 November 2025 and a
-- pregnancy on 1 December 2025 (due on 7 September 2026).
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2025-11-20', '!sp!', ''),
  ('1', '2025-12-01', '!pr!', '');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
