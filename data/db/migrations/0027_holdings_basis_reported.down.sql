CREATE TABLE holdings_new (
    id TEXT PRIMARY KEY NOT NULL,
    account_id TEXT NOT NULL REFERENCES accounts(id),
    security_id TEXT NOT NULL REFERENCES securities(id),
    quantity TEXT NOT NULL,
    cost_basis TEXT NOT NULL,
    as_of TEXT NOT NULL,
    source TEXT NOT NULL DEFAULT 'manual'
);
INSERT INTO holdings_new (id, account_id, security_id, quantity, cost_basis, as_of, source)
SELECT id, account_id, security_id, quantity, cost_basis, as_of, source FROM holdings;
DROP TABLE holdings;
ALTER TABLE holdings_new RENAME TO holdings;
CREATE UNIQUE INDEX IF NOT EXISTS idx_holdings_account_security ON holdings(account_id, security_id);
