-- The theme in force and the colours chosen: the month title the red of
-- the wheel's rim with the slider at 76 of 100, the day cells white with the
-- alpha of before; the other parts were never touched.
SELECT pref, value FROM prefs WHERE userid = '1' AND pref IN ('!th!', '!ic1!', '!ic2!', '!ic7!') ORDER BY pref;
