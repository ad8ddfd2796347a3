DROP INDEX IF EXISTS idx_transactions_signed_amount_date;
DROP INDEX IF EXISTS idx_transactions_price_date;
DROP INDEX IF EXISTS idx_transactions_quantity_date;
DROP INDEX IF EXISTS idx_transactions_kind_desc_date;
DROP INDEX IF EXISTS idx_transactions_kind_date;
