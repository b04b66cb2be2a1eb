-- A diary of two periods and a note.
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2025-11-03', '!sp!', ''),
  ('1', '2025-12-01', '!sp!', ''),
  ('1', '2025-12-02', '!no!', 'cramps & <headache>');
