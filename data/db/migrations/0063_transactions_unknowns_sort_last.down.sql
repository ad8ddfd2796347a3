DROP INDEX IF EXISTS idx_transactions_price_known_desc;
DROP INDEX IF EXISTS idx_transactions_price_known_asc;
DROP INDEX IF EXISTS idx_transactions_quantity_known_desc;
DROP INDEX IF EXISTS idx_transactions_quantity_known_asc;
