CREATE TABLE quotes_live (
    security_id TEXT PRIMARY KEY NOT NULL REFERENCES securities(id),
    ts TEXT NOT NULL,
    last TEXT NOT NULL,
    bid TEXT,
    ask TEXT,
    day_change TEXT NOT NULL,
    source TEXT NOT NULL
);
