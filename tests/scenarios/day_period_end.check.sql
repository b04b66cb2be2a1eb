-- The end of 9 January, and the end that replaced the start of 6 January.
SELECT userid, day, kind, value FROM data ORDER BY day, kind;
