-- After stats_charts.prepare.sql, for stats_tablet.pls: a note on 14 January
-- and a period start on 10 November 2025.
INSERT INTO data (userid, day, kind, value) VALUES
  ('1', '2026-01-14', '!no!', 'Long walk by the lake'),
  ('1', '2025-11-10', '!sp!', '');
