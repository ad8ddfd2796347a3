CREATE TABLE snaptrade_account_sync (
    account_id TEXT PRIMARY KEY NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    transactions_last_successful_sync TEXT,
    transactions_initial_sync_completed INTEGER,
    transactions_first_transaction_date TEXT,
    updated_at TEXT NOT NULL
);
