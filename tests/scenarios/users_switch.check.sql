-- The users left, the active one, and every user's rows after the deletion
-- of user 3: hers are gone, the others' are all there. The new user takes
-- the free id 3 and starts without any row of the deleted one.
SELECT id, username FROM users ORDER BY id;
SELECT 'active', value FROM prefs WHERE userid = '0' AND pref = '!au!';
SELECT 'data', userid, COUNT(*) FROM data GROUP BY userid ORDER BY userid;
SELECT 'multisex', COUNT(*) FROM multisex;
SELECT 'prefs of 3', COUNT(*) FROM prefs WHERE userid = '3';
SELECT 'prefs', userid, pref, value FROM prefs WHERE userid = '2' AND pref IN ('!th!', '!la!', '!cl!', '!o_co!') ORDER BY pref;
