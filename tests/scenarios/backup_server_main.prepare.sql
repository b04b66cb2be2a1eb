-- A diary of a few days with texts that need escaping, a second user and
-- intercourse entries; the consent to the server backup is given.
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2025-12-01', '!sp!', ''),
  ('1', '2025-12-05', '!ep!', ''),
  ('1', '2025-12-02', '!ba!', '97.88'),
  ('1', '2025-12-03', '!no!', 'a<b & "c" it''s' || char(10) || 'caf' || char(195, 169)),
  ('1', '2025-12-28', '!sp!', '');
INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) VALUES
  ('1', '2025-12-06', 'with <tags>', '1', '1', '20', '0');
INSERT INTO users (username, other) VALUES ('Zo' || char(195, 171) || ' O''Hara', '');
INSERT INTO prefs (userid, pref, value) VALUES ('0', '!tm_bu!', '1');
