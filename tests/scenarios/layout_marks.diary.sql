-- Marks of the layout diary's period and ovulation days, applied after
-- layout.diary.sql: temperature, weight and mucus on the period start (the
-- 5th), the period's middle (the 7th) and its end (the 9th), and on the
-- predicted ovulation day (the 19th), so that their texts stand on each
-- fill of the flat look.
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2026-01-05', '!ba!', '97.90'),
  ('1', '2026-01-05', '!we!', '139.0'),
  ('1', '2026-01-05', '!cm!', '3'),
  ('1', '2026-01-07', '!ba!', '97.80'),
  ('1', '2026-01-07', '!cm!', '1'),
  ('1', '2026-01-09', '!ba!', '97.60'),
  ('1', '2026-01-09', '!we!', '139.5'),
  ('1', '2026-01-19', '!ba!', '98.60'),
  ('1', '2026-01-19', '!we!', '140.0');
