CREATE TABLE snaptrade_users (
    user_id TEXT PRIMARY KEY NOT NULL,
    user_secret_ref TEXT NOT NULL,
    registered_at TEXT NOT NULL
);
CREATE TABLE snaptrade_connections (
    authorization_id TEXT PRIMARY KEY NOT NULL,
    user_id TEXT NOT NULL,
    brokerage TEXT,
    disabled INTEGER NOT NULL DEFAULT 0,
    last_synced_at TEXT
);
