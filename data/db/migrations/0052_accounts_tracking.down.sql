ALTER TABLE accounts DROP COLUMN account_number;
ALTER TABLE accounts DROP COLUMN tracking;
