ALTER TABLE quotes_live ADD COLUMN last_unavailable_at INTEGER;
