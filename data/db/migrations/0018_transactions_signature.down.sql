DROP INDEX IF EXISTS idx_transactions_signature;
ALTER TABLE transactions DROP COLUMN signature;
