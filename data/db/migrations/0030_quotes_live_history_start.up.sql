ALTER TABLE quotes_live ADD COLUMN history_start_ts INTEGER;
