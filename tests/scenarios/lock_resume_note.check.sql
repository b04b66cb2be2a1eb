SELECT day, kind, value FROM data WHERE kind = '!no!' ORDER BY day;
