-- The diary for settings_units_hide.pls, applied after a first start: the
-- first start is over (the theme-50 look of a first start stays), and
-- Monday 12 January 2026 holds a weight of 140.5 pounds and a basal
-- temperature.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2026-01-12', '!we!', '140.5'),
  ('1', '2026-01-12', '!ba!', '97.70');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
