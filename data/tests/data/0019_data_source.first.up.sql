ALTER TABLE accounts ADD COLUMN source TEXT NOT NULL DEFAULT 'manual';
ALTER TABLE securities ADD COLUMN source TEXT NOT NULL DEFAULT 'manual';
ALTER TABLE holdings ADD COLUMN source TEXT NOT NULL DEFAULT 'manual';

UPDATE accounts SET source = 'plaid' WHERE linked_via = 'plaid';
UPDATE securities SET source = 'plaid'
WHERE id IN (SELECT security_id FROM holdings WHERE substr(id, 1, 6) = 'plaid-');
UPDATE holdings SET source = 'plaid' WHERE substr(id, 1, 6) = 'plaid-';

-- Holdings written by different importers for one account and security meet on one
-- row: the first one written stays.
DELETE FROM holdings
WHERE rowid NOT IN (SELECT MIN(rowid) FROM holdings GROUP BY account_id, security_id);
UPDATE holdings SET id = account_id || '-' || security_id;
CREATE UNIQUE INDEX IF NOT EXISTS idx_holdings_account_security ON holdings(account_id, security_id);
