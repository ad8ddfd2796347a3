CREATE TABLE user_events (
    id TEXT PRIMARY KEY,
    scope TEXT NOT NULL CHECK (scope IN ('security', 'account', 'portfolio')),
    security_id TEXT REFERENCES securities(id) ON DELETE CASCADE,
    account_id TEXT REFERENCES accounts(id) ON DELETE CASCADE,
    event_date TEXT NOT NULL,
    title TEXT NOT NULL,
    body TEXT,
    color TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX idx_user_events_security ON user_events(security_id);
CREATE INDEX idx_user_events_date ON user_events(event_date);
