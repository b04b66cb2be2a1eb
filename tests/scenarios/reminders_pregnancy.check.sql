-- The due date and the pregnancy week switched on, the pregnancy week as
-- the badge.
SELECT pref, value FROM prefs WHERE userid = '1' AND pref IN ('!nf!', '!bg!') ORDER BY pref;
