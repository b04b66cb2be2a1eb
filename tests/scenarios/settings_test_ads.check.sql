SELECT value FROM prefs WHERE userid = '0' AND pref = '!tadstr!';
