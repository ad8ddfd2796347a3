-- When each position first came: later reports re-date as_of, the day the shares arrived stays.
ALTER TABLE holdings ADD COLUMN arrived_at TEXT;
