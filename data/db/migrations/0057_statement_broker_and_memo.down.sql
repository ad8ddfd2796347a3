ALTER TABLE transactions DROP COLUMN memo;
ALTER TABLE accounts DROP COLUMN broker_id;
