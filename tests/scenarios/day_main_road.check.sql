-- The period start of 6 January for the only user, and nothing else.
SELECT userid, day, kind, value FROM data ORDER BY day, kind;
