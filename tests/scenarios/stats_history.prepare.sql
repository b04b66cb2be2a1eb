-- The diary for stats_history.pls, applied after a first start: the first
-- start is over, the classic white look (theme 19) is on, two periods, a
-- few entries of January 2026 and two intercourse entries on the 12th.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '1' AND pref = '!th!';
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!th!', '19');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2025-12-08', '!sp!', ''),
  ('1', '2025-12-12', '!ep!', ''),
  ('1', '2026-01-05', '!sp!', ''),
  ('1', '2026-01-09', '!ep!', ''),
  ('1', '2026-01-10', '!no!', 'Long walk by the lake'),
  ('1', '2026-01-12', '!ba!', '97.70'),
  ('1', '2026-01-12', '!we!', '140.5'),
  ('1', '2026-01-13', '!mo!', '20'),
  ('1', '2026-01-14', '!no!', 'Headache in the evening');
INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) VALUES
  ('1', '2026-01-12', '', '1', '0', '0', '0'),
  ('1', '2026-01-12', '', '0', '0', '0', '0');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
