-- Period and pill switched on in that order, 7 days before, the time as
-- the older time screen writes it.
SELECT pref, value FROM prefs WHERE userid = '1' AND pref IN ('!nf!', '!nfd!', '!nft!') ORDER BY pref;
