-- The diary of the lock scenarios (see lock_common.sh), applied after a
-- first start: the first start is over, the consent of version 1 was given,
-- the location offer was made today, a period began on 5 January 2026, and
-- a passcode with its recovery address guards the diary.
DELETE FROM prefs WHERE userid = '0' AND pref IN ('!fs!', '!tm_ver!', '!locdt!', '!pw!', '!empw!');
INSERT INTO prefs (userid, pref, value) VALUES
  ('0', '!fs!', '0'),
  ('0', '!tm_ver!', '1'),
  ('0', '!locdt!', '1768467600'),
  ('0', '!pw!', 'Kx7 q&Lm'),
  ('0', '!empw!', 'anna+lock@example.org');
INSERT INTO data (userid, day, kind, value) VALUES ('1', '2026-01-05', '!sp!', '');
