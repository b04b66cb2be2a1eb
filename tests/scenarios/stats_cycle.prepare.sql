-- The diary for stats_cycle.pls, applied after a first start: the first
-- start is over, the classic white look (theme 19) is on, and four period
-- starts 29, 29 and 30 days apart.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '1' AND pref = '!th!';
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!th!', '19');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2025-10-09', '!sp!', ''),
  ('1', '2025-11-07', '!sp!', ''),
  ('1', '2025-12-06', '!sp!', ''),
  ('1', '2026-01-05', '!sp!', '');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
