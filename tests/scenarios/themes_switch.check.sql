-- The last theme chosen, Plain Pink, is stored for the user.
SELECT userid, value FROM prefs WHERE pref = '!th!' ORDER BY userid;
