ALTER TABLE accounts ADD COLUMN broker_id TEXT;
ALTER TABLE transactions ADD COLUMN memo TEXT;
