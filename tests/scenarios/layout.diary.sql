-- The diary of the layout scenarios, applied after a first start: the
-- first start is over, the calendar is in short-press mode ("!spb!"), a
-- period ran from 5 to 9 January 2026, and the cells of the third row are
-- full: temperature, weight, bleeding strength, mucus, cervix, pill,
-- pregnancy test, ovulation test, symptoms, note, mood and two intercourse
-- entries on the 12th.
DELETE FROM prefs WHERE userid = '0' AND pref = '!fs!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0');
DELETE FROM prefs WHERE userid = '1' AND pref = '!spb!';
INSERT INTO prefs (userid, pref, value) VALUES ('1', '!spb!', '1');
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2026-01-05', '!sp!', ''),
  ('1', '2026-01-06', '!bf!', '3'),
  ('1', '2026-01-09', '!ep!', ''),
  ('1', '2026-01-12', '!no!', 'Long walk along the river and back home again'),
  ('1', '2026-01-12', '!mo!', '80'),
  ('1', '2026-01-12', '!ba!', '97.70'),
  ('1', '2026-01-12', '!we!', '140.5'),
  ('1', '2026-01-12', '!cm!', '2'),
  ('1', '2026-01-12', '!tp!', ''),
  ('1', '2026-01-12', '!ov!', '1'),
  ('1', '2026-01-12', '!pt!', '1'),
  ('1', '2026-01-12', '!ce!', '1*1*1*1'),
  ('1', '2026-01-12', '!sy!', '1-2*3-1*'),
  ('1', '2026-01-13', '!ba!', '98.10'),
  ('1', '2026-01-13', '!we!', '141.0'),
  ('1', '2026-01-13', '!mo!', '10'),
  ('1', '2026-01-14', '!ba!', '98.40'),
  ('1', '2026-01-14', '!tp!', '');
INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) VALUES
  ('1', '2026-01-12', '', '1', '0', '0', '0'),
  ('1', '2026-01-12', '', '0', '1', '0', '0');
-- The consent of version 1 was given, so the calendar asks for none.
DELETE FROM prefs WHERE userid = '0' AND pref = '!tm_ver!';
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_ver!', '1');
