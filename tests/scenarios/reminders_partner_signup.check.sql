-- The introduction was shown (device-wide), the first sign-in without a
-- number failed, and no phone number is kept.
SELECT userid, pref, value FROM prefs WHERE pref IN ('!derirIntro!', '!neurafail!', '!neuraphone!') ORDER BY userid, pref;
SELECT COUNT(*) FROM prefs WHERE value LIKE '%555%';
