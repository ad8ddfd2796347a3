CREATE TABLE IF NOT EXISTS holder_snapshots (
    symbol TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('institution', 'fund')),
    holder TEXT NOT NULL,
    report_date TEXT NOT NULL,
    shares TEXT,
    pct_held TEXT,
    value TEXT,
    PRIMARY KEY (symbol, kind, holder, report_date)
);
CREATE TABLE IF NOT EXISTS short_interest_snapshots (
    symbol TEXT NOT NULL,
    as_of TEXT NOT NULL,
    shares_short TEXT,
    pct_float TEXT,
    PRIMARY KEY (symbol, as_of)
);
