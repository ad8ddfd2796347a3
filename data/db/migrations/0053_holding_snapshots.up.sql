CREATE TABLE holding_snapshots (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    security_id TEXT NOT NULL REFERENCES securities(id),
    as_of TEXT NOT NULL,
    quantity TEXT NOT NULL,
    cost_basis TEXT NOT NULL,
    currency TEXT NOT NULL,
    value TEXT,
    source TEXT NOT NULL,
    created_at TEXT NOT NULL,
    UNIQUE (account_id, security_id, as_of)
);
CREATE INDEX holding_snapshots_account_asof ON holding_snapshots(account_id, as_of);
