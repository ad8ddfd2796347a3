ALTER TABLE quotes_live ADD COLUMN last_fetched_at INTEGER;
