DROP INDEX IF EXISTS idx_transactions_trade_date_asc;
