CREATE TABLE security_overview (
    symbol TEXT PRIMARY KEY,
    fetched_at TEXT NOT NULL,
    payload_json TEXT NOT NULL
);
CREATE INDEX idx_security_overview_fetched_at ON security_overview(fetched_at);
