-- Rows and tokens are gone for good; only the empty table comes back.
CREATE TABLE IF NOT EXISTS plaid_items (
    item_id TEXT PRIMARY KEY NOT NULL,
    access_token_ref TEXT NOT NULL,
    institution_id TEXT NOT NULL,
    cursor TEXT,
    last_synced_at TEXT
);
