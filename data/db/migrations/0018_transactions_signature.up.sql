ALTER TABLE transactions ADD COLUMN signature TEXT;
UPDATE transactions SET signature = id WHERE signature IS NULL;
CREATE UNIQUE INDEX idx_transactions_signature ON transactions(signature);
