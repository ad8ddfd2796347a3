CREATE TABLE quotes_live_new (
    security_id TEXT PRIMARY KEY NOT NULL REFERENCES securities(id),
    ts TEXT NOT NULL,
    last TEXT NOT NULL,
    bid TEXT,
    ask TEXT,
    day_change TEXT NOT NULL,
    source TEXT NOT NULL,
    last_fetched_at INTEGER,
    last_unavailable_at INTEGER,
    previous_close TEXT
);
INSERT INTO quotes_live_new (security_id, ts, last, bid, ask, day_change, source, last_fetched_at, last_unavailable_at, previous_close)
SELECT security_id, ts, last, bid, ask, day_change, source, last_fetched_at, last_unavailable_at, previous_close FROM quotes_live;
DROP TABLE quotes_live;
ALTER TABLE quotes_live_new RENAME TO quotes_live;
