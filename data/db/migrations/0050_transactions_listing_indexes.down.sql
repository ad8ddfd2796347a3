DROP INDEX IF EXISTS idx_transactions_security_date;
DROP INDEX IF EXISTS idx_transactions_account_date;
DROP INDEX IF EXISTS idx_transactions_trade_date;
