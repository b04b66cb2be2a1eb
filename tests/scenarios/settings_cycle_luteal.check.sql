SELECT pref, value FROM prefs WHERE userid = '1' AND pref IN ('!cl!', '!ll!', '!ca!') ORDER BY pref;
