-- The filter keeps the notes hidden for the active user.
SELECT value FROM prefs WHERE userid = '1' AND pref = '!li!';
