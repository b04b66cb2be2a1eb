-- Nothing stays of the period start.
SELECT count(*) FROM data;
