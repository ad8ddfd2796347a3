CREATE TABLE accounts (
    id TEXT PRIMARY KEY NOT NULL,
    institution TEXT NOT NULL,
    account_type TEXT NOT NULL,
    nickname TEXT,
    linked_via TEXT NOT NULL,
    created_at TEXT NOT NULL
);
