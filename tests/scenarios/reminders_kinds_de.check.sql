-- The reminder kinds in the order they were switched on, 4 days before the
-- period, the ovulation's 5 untouched, 9:03 as the modern time picker
-- writes it, and the reminder list marked as visited.
SELECT userid, pref, value FROM prefs
 WHERE (userid = '1' AND pref IN ('!nf!', '!nfd!', '!nfod!', '!nft!')) OR (userid = '0' AND pref = '!setnot!')
 ORDER BY userid, pref;
