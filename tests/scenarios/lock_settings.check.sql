SELECT pref, value FROM prefs WHERE userid = '0' AND pref IN ('!pw!', '!empw!') ORDER BY pref;
