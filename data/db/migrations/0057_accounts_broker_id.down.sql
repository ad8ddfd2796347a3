ALTER TABLE accounts DROP COLUMN broker_id;
