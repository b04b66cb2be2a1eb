-- The period reminder added to the pill reminder; the offer stays on.
SELECT userid, pref, value FROM prefs WHERE (userid = '1' AND pref = '!nf!') OR pref LIKE '!neurahook%' ORDER BY pref;
