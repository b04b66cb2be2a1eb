-- The pregnancy start of 6 January and its end on 12 January.
SELECT userid, day, kind, value FROM data ORDER BY day, kind;
