-- The diary for stats_charts.pls (and, with stats_tablet.notes.sql, for
-- stats_tablet.pls), applied after a first start: the first
-- start is over, the flat look (theme 50) is on, two periods, a basal
-- temperature on each of the 60 days up to today (higher in the second
-- half of each cycle) and a weight every third day, not today.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '1' AND pref = '!th!';
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!th!', '50');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2025-12-08', '!sp!', ''),
  ('1', '2025-12-12', '!ep!', ''),
  ('1', '2026-01-05', '!sp!', ''),
  ('1', '2026-01-09', '!ep!', ''),
  ('1', '2026-01-10', '!tp!', ''),
  ('1', '2026-01-12', '!mo!', '20'),
  ('1', '2026-01-12', '!cm!', '5');
WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 59)
INSERT INTO data (userid, day, kind, value)
  SELECT '1', date('2026-01-15', '-' || n || ' days'), '!ba!',
         printf('%.2f', 97.30 + (n % 5) * 0.04 + CASE WHEN (n + 17) % 28 < 14 THEN 0.55 ELSE 0 END)
  FROM d;
WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 3 FROM d WHERE n < 58)
INSERT INTO data (userid, day, kind, value)
  SELECT '1', date('2026-01-15', '-' || n || ' days'), '!we!', printf('%.1f', 140.0 + (n % 4) * 0.6)
  FROM d;
INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) VALUES
  ('1', '2026-01-11', '', '1', '0', '0', '0');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
