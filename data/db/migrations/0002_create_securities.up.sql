CREATE TABLE securities (
    id TEXT PRIMARY KEY NOT NULL,
    ticker TEXT,
    cusip TEXT,
    name TEXT NOT NULL,
    security_type TEXT NOT NULL,
    currency TEXT NOT NULL
);
