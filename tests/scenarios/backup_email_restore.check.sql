SELECT day, kind, value FROM data ORDER BY id;
