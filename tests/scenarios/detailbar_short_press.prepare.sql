-- The diary for detailbar_short_press.pls, applied after a first start:
-- the first start is over, the calendar is in short-press mode ("!spb!"),
-- a period began on 5 January 2026 and the 12th holds a few entries.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '1' AND pref = '!spb!';
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!spb!', '1');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2026-01-05', '!sp!', ''),
  ('1', '2026-01-09', '!ep!', ''),
  ('1', '2026-01-12', '!no!', 'Long walk'),
  ('1', '2026-01-12', '!mo!', '20'),
  ('1', '2026-01-12', '!ba!', '97.70'),
  ('1', '2026-01-12', '!we!', '140.5'),
  ('1', '2026-01-12', '!cm!', '2'),
  ('1', '2026-01-12', '!sy!', '1-2*');
INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) VALUES
  ('1', '2026-01-12', '', '1', '0', '0', '0');
