SELECT pref, value FROM prefs WHERE userid = '1' AND pref IN ('!te!', '!we!', '!hte!') ORDER BY pref;
SELECT value FROM data WHERE userid = '1' AND day = '2026-01-12' AND kind IN ('!we!', '!ba!') ORDER BY kind;
