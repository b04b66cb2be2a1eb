-- No day entry is left; the intercourse entry of 6 January stays.
SELECT count(*) FROM data;
SELECT userid, day, comment, protected, orgasm FROM multisex ORDER BY id;
