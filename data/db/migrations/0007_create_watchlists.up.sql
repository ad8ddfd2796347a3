CREATE TABLE watchlists (
    id TEXT PRIMARY KEY NOT NULL,
    name TEXT NOT NULL,
    tickers TEXT NOT NULL,
    layout TEXT NOT NULL,
    created_at TEXT NOT NULL
);
