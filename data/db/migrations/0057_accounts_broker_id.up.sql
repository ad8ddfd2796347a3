ALTER TABLE accounts ADD COLUMN broker_id TEXT;
