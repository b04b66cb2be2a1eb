-- The diary for legacy_pelunv1.pls, applied after a first start: the first
-- start is over, the consent is given, theme 8, a period from 5 to 9 January 2026 and a few
-- entries on the 12th.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
DELETE FROM prefs WHERE userid = '1' AND pref = '!th!';
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!th!', '8');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2026-01-05', '!sp!', ''),
  ('1', '2026-01-09', '!ep!', ''),
  ('1', '2026-01-12', '!no!', 'Long walk'),
  ('1', '2026-01-12', '!mo!', '20');
