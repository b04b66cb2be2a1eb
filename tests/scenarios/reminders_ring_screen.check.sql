-- The schedule on, today as its insertion day, the durations untouched and
-- the ring reminder kept among the kinds.
SELECT pref, value FROM prefs WHERE userid = '1' AND pref IN ('!nro!', '!nrd!', '!nrout!', '!nrin!', '!nf!')
 ORDER BY pref;
