DROP INDEX IF EXISTS idx_holdings_account_security;
ALTER TABLE holdings DROP COLUMN source;
ALTER TABLE securities DROP COLUMN source;
ALTER TABLE accounts DROP COLUMN source;
